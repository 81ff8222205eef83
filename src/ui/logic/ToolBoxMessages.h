// The ToolBox's message boxes: a text with one icon (its questions have
// none) and a caption, OK or Yes/No with No as the default. The logic picks
// the text, icon and caption; the box stands over the ToolBox while it is
// shown and over the window it belongs to otherwise. Shown on the UI thread
// only (the ToolBox's workers hand their messages over and wait); Show
// returns when the box is closed.
#pragma once

#include <string>

class ToolBoxMessages {
public:
    enum class Icon { None, Information, Warning, Error };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~ToolBoxMessages() = default;
    // textId: the string-table id the text came from (for the record);
    // caption empty: the caption of the window the box stands over.
    virtual Answer Show(int textId, const std::string& text, const std::string& caption, Icon icon,
                        Buttons buttons) = 0;
};
