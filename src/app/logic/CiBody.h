// The window body: the main window's frame rectangle in screen coordinates,
// sized by the layout mode and kept on the screen.
// UI thread only.
#pragma once

#include "app/logic/CObjLayoutBase.h"

class CiBody : public CObjLayoutBase {
public:
    void CalcRect() override;
};
