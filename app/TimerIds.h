#pragma once

#include "features/update/UpdateManager.h"

/** The application's numbered timers (its juce::MultiTimer), all running at one interval. */
namespace pz::App::TimerIds
{

using ClientId = pz::Features::UpdateManager::ClientId;

/** While the program is offline: probes the internet again. */
inline constexpr int internetRecheck = 0;

/** Refreshes the installed states the views show. */
inline constexpr int refresh = 2;

/** The interval of every timer of the application. */
inline constexpr int intervalMs = 5000;

/** The install watch of a product: its id + 1. Product 1's would be the refresh timer, so it gets
    the one after the last product's. */
constexpr int installWatch(ClientId id)
{
    return id == ClientId::Corvel ? static_cast<int>(ClientId::None) + 1 : static_cast<int>(id) + 1;
}

/** The highest timer id in use. */
inline constexpr int last = installWatch(ClientId::Corvel);

/** The product whose install watch a timer is, or None when the timer is no install watch. */
constexpr ClientId productWatchedBy(int timerId)
{
    if (timerId == installWatch(ClientId::Corvel))
        return ClientId::Corvel;
    if (timerId == installWatch(ClientId::Wqd) || (timerId > refresh && timerId < last))
        return static_cast<ClientId>(timerId - 1);
    return ClientId::None;
}

} // namespace pz::App::TimerIds
