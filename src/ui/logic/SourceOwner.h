// The window that owns the source state (the main window): what the source
// choice dialog and the ToolBox write their choice into. UI thread.
#pragma once

#include "ui/logic/SourceState.h"

class SourceOwner {
public:
    virtual ~SourceOwner() = default;
    virtual SourceState& Source() = 0;
};
