#pragma once

// The folder library over one folder of a private home and what an engine needs around it: the
// state folder in the home, the queue store, the real item processor and a cool, plugged-in device.

#include "Engine/ConversionEngine.h"
#include "Engine/HEVCItemProcessor.h"
#include "FolderLibrary/FolderLibrary.h"
#include "Queue/QueueStore.h"
#include "UserHome.h"

#include <memory>

namespace kbl::testing {

struct FolderRig {
    FolderRig(const UserHome &home, const QString &videos)
        : state(home.path(QStringLiteral("state")))
        , folders({FolderSource::make(videos)}, state)
        , store(state)
    {
    }

    // A new engine over the rig, as each launch of the application makes one.
    std::unique_ptr<ConversionEngine> makeEngine()
    {
        return std::make_unique<ConversionEngine>(&router, &store, &processor, [this] { return cool; });
    }

    const QString state;
    FolderLibrary folders;
    LibraryRouter router{{&folders}};
    QueueStore store;
    HEVCItemProcessor processor;
    const DeviceConditions cool{DeviceConditions::Thermal::nominal, std::nullopt, true};
};

} // namespace kbl::testing
