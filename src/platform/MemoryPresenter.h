// A presenter that paints into an image in memory: the window of headless
// runs and tests. Like the display widget, it keeps a surface presented at
// its own size and answers its pixels from it (WindowPicture).
#pragma once

#include <mutex>

#include "platform/VideoPresenter.h"
#include "platform/WindowPicture.h"

namespace velkor {

class MemoryPresenter : public VideoPresenter {
public:
    // A window of the given client size at (x, y) on a screen of the given size.
    MemoryPresenter(int width, int height, int screenWidth = 1920, int screenHeight = 1080, int x = 0, int y = 0);

    VRect ClientRectOnScreen() const override;
    VSize ScreenSize() const override;
    bool IsFullScreen() const override;
    void Clear() override;
    void Present(const Surface& surface, const VRect& src, const VRect& dst, bool rotate180) override;
    void PresentSurface(std::shared_ptr<const Surface> surface, const VRect& src, const VRect& dst,
                        bool rotate180) override;

    void SetClientRect(const VRect& rect);
    void SetScreenSize(int width, int height);
    void SetFullScreen(bool fullScreen);

    // The window's pixel at client coordinates, 0x00RRGGBB.
    uint32_t Pixel(int x, int y) const;
    int PresentCount() const;
    // Whether the window paints from a kept surface now.
    bool KeepsSurface() const;
    int ClearCount() const;
    VRect LastSource() const;
    VRect LastDestination() const;
    bool LastRotated() const;

private:
    mutable std::mutex m_mutex;
    VRect m_client;
    VSize m_screen;
    bool m_fullScreen = false;
    WindowPicture m_picture;
    int m_presents = 0;
    int m_clears = 0;
    VRect m_lastSrc;
    VRect m_lastDst;
    bool m_lastRotated = false;
};

}  // namespace velkor
