// The modal prompts of the source choice dialog: message boxes and the file
// and folder browsers. QtSourcegetPrompts shows the real ones; tests answer
// them. UI thread.
#pragma once

#include <QString>

class QWidget;

class SourcegetPrompts {
public:
    enum class Icon { Information, Warning };

    virtual ~SourcegetPrompts() = default;
    virtual void ShowMessage(QWidget* parent, const QString& text, Icon icon) = 0;
    // An existing AVI file: false when cancelled.
    virtual bool ChooseFile(QWidget* parent, QString* path) = 0;
    // An existing folder; the browser offers no new folder: false when cancelled.
    virtual bool ChooseFolder(QWidget* parent, const QString& title, const QString& start, QString* path) = 0;
};
