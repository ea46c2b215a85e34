#pragma once

// Skeleton of the update service: only the types and members start-up and shutdown use so far.

#include "app/JuceIncludes.h"

#include <memory>
#include <vector>

namespace pz::Features
{

class UpdateManager
{
public:
    enum ClientId : int
    {
        Wqd = 0,
        Corvel = 1,
        Pennic = 2,
        Stowport = 3,
        None = 100
    };

    struct BuildInfo
    {
        ClientId clientId = None;
        juce::Uuid uuid;
    };

    struct DownloadableItemData
    {
        juce::String installedVersion;
    };

    class UpdateManagerListener
    {
    public:
        virtual ~UpdateManagerListener() = default;
        virtual bool UpdateItemData(DownloadableItemData& item, bool showErrors) = 0;
        virtual bool CheckBuildExpiration() = 0;
        virtual void OnUpdateCheckCompleted(BuildInfo const& build, bool updateAvailable, bool showErrors) = 0;
        virtual void OnAllUpdateChecksComplete(ClientId clientId, std::vector<BuildInfo> const& builds) = 0;
    };

    virtual ~UpdateManager() = default;

    static UpdateManager* GetInstance();

    void addListener(UpdateManagerListener* l)
    {
        const juce::ScopedWriteLock lock(listenerLock);
        listeners.add(l);
    }

    void removeListener(UpdateManagerListener* l)
    {
        const juce::ScopedWriteLock lock(listenerLock);
        listeners.remove(l);
    }

private:
    juce::ListenerList<UpdateManagerListener> listeners;
    juce::ReadWriteLock listenerLock;
};

} // namespace pz::Features
