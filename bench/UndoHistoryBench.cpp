// What the undo history holds: heap bytes per recorded step (glibc's count of
// bytes in use), and that the history stops growing at its limit. No display.

#include <QUndoStack>

#include <malloc.h>

#include <cstdio>

#include "workflow/MaterialUndo.h"
#include "workflow/SceneOwner.h"

namespace {

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

} // namespace

int main()
{
    SliderState shown;
    SceneOwner owner;
    MaterialUndo undo(nullptr, owner, {}, [&] { return shown; });
    undo.begin();
    // A user's move of one slider each time, as the history records them.
    const auto move = [&](int Steps) {
        for (int i = 0; i < Steps; ++i) {
            int& position = shown.positions[static_cast<std::size_t>(i) % SliderState::Count];
            position = (position + 1) % 256;
            undo.commitPending();
        }
    };
    const int limit = undo.stack()->undoLimit();
    const std::size_t start = heapInUse();
    move(limit);
    const std::size_t full = heapInUse();
    move(limit);
    const std::size_t beyond = heapInUse();
    std::printf("%-52s %7.0f bytes/step   %d steps at most, %.1f MiB\n", "undo history, heap per step",
                double(full - start) / limit, limit, double(full - start) / (1024.0 * 1024.0));
    std::printf("%-52s %+7ld bytes\n", "undo history, another limit's worth of steps", long(beyond) - long(full));
    return undo.stack()->count() == limit ? 0 : 1;
}
