// The player's program: the card volume and the audio output built first
// (so that exit destroys the audio output first), the user's language, the
// main window run modally and deleted while the application still lives
// (its destructor writes the settings and may show boxes). The map's web
// engine and OpenGL are brought up when the map is first opened
// (MapWindowLoader).
#include <QApplication>

#include <clocale>
#include <memory>

#include "app/windows/CZTPLAYDlg.h"
#include "app/windows/ExitSignalWatcher.h"
#include "common/UiText.h"
#include "common/UserLanguage.h"
#include "engine/ZTEngineApi.h"
#include "ui/widgets/MapPageScheme.h"

int main(int argc, char** argv)
{
    ZT_CreateProcessObjects();
    SetUiLangId(UserLanguage::Default());
    QApplication app(argc, argv);
    // Qt set the locale from the environment; numbers keep their point.
    std::setlocale(LC_NUMERIC, "C");
    auto window = std::make_unique<CZTPLAYDlg>();
    // SIGTERM and SIGINT end the program as Exit does.
    ExitSignalWatcher exitSignals(window.get(), [&window] { window->Controller().OnExit(); });
    window->exec();
    window.reset();
    return 0;
}
