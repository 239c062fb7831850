#pragma once

// Tells the application that the photo library changed: every burst of change notifications
// becomes one call of `onChange` on the main thread, one second after the first of them. Changes
// made in this process come from the store's observers; changes of other processes (the
// kobalin-photos tool) from a watch on the catalogue's files, confirmed by its change sequence.

#include "Engine/EngineClock.h"
#include "Photos/CatalogueWatch.h"
#include "Photos/PhotoStore.h"

#include <functional>
#include <memory>
#include <mutex>

namespace kbl {

class PhotosChangeWatcher final : public photos::ChangeObserver {
public:
    // Registers with the store and starts watching its files at once, on the main thread; the
    // clock's timers run there too.
    explicit PhotosChangeWatcher(std::function<void()> onChange,
                                 photos::PhotoStore &store = photos::PhotoStore::shared(),
                                 EngineClock &clock = EngineClock::system());
    // Unregisters; a call already scheduled is dropped.
    ~PhotosChangeWatcher() override;
    PhotosChangeWatcher(const PhotosChangeWatcher &) = delete;
    PhotosChangeWatcher &operator=(const PhotosChangeWatcher &) = delete;

    // Any thread; the details are not looked at.
    void photoLibraryDidChange(const photos::ChangeDetails &details) override;

private:
    struct State {
        std::function<void()> onChange;
        EngineClock *clock = nullptr;
        std::mutex lock;
        bool pending = false; // guarded by lock: a call of onChange is scheduled
    };

    static void fire(const std::weak_ptr<State> &weak);

    photos::PhotoStore &m_store;
    std::shared_ptr<State> m_state; // scheduled work holds it weakly
    std::unique_ptr<photos::CatalogueWatch> m_outside;
};

} // namespace kbl
