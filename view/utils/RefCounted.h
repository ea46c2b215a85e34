#pragma once

namespace pz::Utils
{

/** Counts the live instances of T (message thread only). A class derives from RefCounted<itself>
    to build shared resources in its first instance and free them with its last: its constructor
    body sees the count including itself, its destructor body still counts itself. */
template <typename T> class RefCounted
{
public:
    static int getLiveInstanceCount() noexcept { return sm_refCount; }

protected:
    RefCounted() noexcept { ++sm_refCount; }
    RefCounted(const RefCounted&) noexcept { ++sm_refCount; }
    RefCounted& operator=(const RefCounted&) noexcept = default;
    ~RefCounted() { --sm_refCount; }

    static inline int sm_refCount = 0;
};

} // namespace pz::Utils
