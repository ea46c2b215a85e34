/*
 * Reads, writes and deletes the refresh token in the desktop Secret Service, through libsecret's
 * asynchronous calls made to behave as blocking ones. For the duration of one public method,
 * BoundedCalls makes a private GMainContext the thread's default. It also provides a GCancellable
 * that is cancelled by a deadline timer or by the current job's stop request, plus a Result slot
 * that each call's callback fills. wait iterates that context until the slot is filled. Each
 * public method builds one BoundedCalls, so all of its calls share one deadline, and secrets are
 * matched by the schema's single profile attribute.
 */
#include "tnapi/SecretService.h"

#include "app/Workers.h"

#include <libsecret/secret.h>

namespace pz::TNAPI
{

namespace
{
// The attribute that keys each secret; its value is the profile string.
constexpr const char* profileAttribute = "profile";

const SecretSchema* refreshTokenSchema()
{
    // Built once, on first use. The zero-initialised attribute array leaves every entry after the
    // first with a null name, which ends the list.
    static const SecretSchema schema = []
    {
        SecretSchema s{};
        s.name = "com.brevant.stowport.RefreshToken";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = profileAttribute;
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

/** libsecret's asynchronous calls, each waited for on a main context of the calling thread's own
    (as libsecret's own blocking calls do), all of them together for at most a deadline. The
    deadline, or a stop request of the job, cancels the call under way; its callback still comes,
    with the cancellation as its error. */
class BoundedCalls
{
public:
    // jmax turns a negative timeout into 0, and a 0 ms deadline cancels on the first iteration of
    // the context.
    explicit BoundedCalls(int timeoutMs)
        : context(g_main_context_new()), cancellable(g_cancellable_new()),
          deadline(g_timeout_source_new(static_cast<guint>(juce::jmax(0, timeoutMs))))
    {
        // The context is pushed as the thread default before any call starts, so the callbacks are
        // dispatched to it and run inside wait.
        g_main_context_push_thread_default(context);
        // The source keeps the cancellable as a plain pointer without a reference of its own. The
        // destructor destroys the source before releasing the cancellable.
        g_source_set_callback(deadline, &BoundedCalls::cancelNow, cancellable, nullptr);
        g_source_attach(deadline, context);

        // Outside a worker job no stop callback is registered, and only the deadline can cancel.
        if (auto* job = pz::App::Workers::Job::current())
            stopCallback.emplace(job->onStop([c = cancellable] { g_cancellable_cancel(c); }));
    }

    ~BoundedCalls()
    {
        // The stop callback is dropped first, so a stop request arriving during teardown cannot
        // reach the cancellable after it is released.
        stopCallback.reset();
        g_source_destroy(deadline);
        g_source_unref(deadline);
        g_main_context_pop_thread_default(context);
        g_object_unref(cancellable);
        g_main_context_unref(context);
    }

    GCancellable* token() const { return cancellable; }

    /** Where a call's callback leaves its result. */
    struct Result
    {
        // Holds a reference of its own to the finished result, released when the Result goes away.
        GAsyncResult* result = nullptr;

        ~Result()
        {
            if (result != nullptr)
                g_object_unref(result);
        }

        static void ready(GObject*, GAsyncResult* done, gpointer self)
        {
            static_cast<Result*>(self)->result = G_ASYNC_RESULT(g_object_ref(done));
        }
    };

    /** Runs the context until the call has come back. */
    GAsyncResult* wait(Result& call) const
    {
        // There is no other way out of the loop: it depends on libsecret calling back exactly once
        // for each call, even a cancelled one.
        while (call.result == nullptr)
            g_main_context_iteration(context, TRUE);
        return call.result;
    }

private:
    static gboolean cancelNow(gpointer cancellableToCancel)
    {
        g_cancellable_cancel(static_cast<GCancellable*>(cancellableToCancel));
        // The deadline fires once. A later call under the same BoundedCalls finds the cancellable
        // already cancelled and comes back at once with an error.
        return G_SOURCE_REMOVE;
    }

    GMainContext* context;
    GCancellable* cancellable;
    GSource* deadline;
    std::optional<pz::App::Workers::StopCallback> stopCallback;

    JUCE_DECLARE_NON_COPYABLE(BoundedCalls)
};

// Frees any error and reduces it to yes or no, which is all the callers use.
bool succeeded(GError* error)
{
    if (error == nullptr)
        return true;

    g_error_free(error);
    return false;
}
} // namespace

SecretService::SecretService(juce::String profileName, int timeout)
    : profile(std::move(profileName)), timeoutMs(timeout)
{
}

// A set DBUS_SESSION_BUS_ADDRESS, or a "bus" entry in the per-user runtime directory, counts as a
// session bus.
bool SecretService::sessionBusPresent()
{
    if (juce::SystemStats::getEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS", {}).isNotEmpty())
        return true;

    const auto runtime = juce::SystemStats::getEnvironmentVariable("XDG_RUNTIME_DIR", {});
    return runtime.isNotEmpty() && juce::File(runtime).getChildFile("bus").exists();
}

std::optional<std::string> SecretService::lookUp() const
{
    BoundedCalls calls(timeoutMs);
    BoundedCalls::Result call;
    secret_password_lookup(refreshTokenSchema(), calls.token(), &BoundedCalls::Result::ready, &call,
                           profileAttribute, profile.toRawUTF8(), nullptr);

    GError* error = nullptr;
    // finish needs the completed GAsyncResult, so wait runs first.
    gchar* secret = secret_password_lookup_finish(calls.wait(call), &error);
    if (!succeeded(error))
        return std::nullopt;

    // A null secret without an error means no item was found. It becomes an empty string, which
    // stays distinct from nullopt for "no answer".
    std::string token = secret != nullptr ? std::string(secret) : std::string();
    secret_password_free(secret);
    return token;
}

bool SecretService::store(std::string const& token) const
{
    BoundedCalls calls(timeoutMs);

    // Only into a default keyring that is there and open: anything else would prompt the user.
    BoundedCalls::Result found;
    // With SECRET_COLLECTION_NONE the items are not loaded, and a missing default collection comes
    // back as null rather than being created.
    secret_collection_for_alias(nullptr, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, calls.token(),
                                &BoundedCalls::Result::ready, &found);
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_finish(calls.wait(found), &error);
    if (!succeeded(error) || collection == nullptr)
        return false;

    // Checked before storing, because storing into a locked collection would raise the unlock
    // prompt.
    const bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (locked)
        return false;

    BoundedCalls::Result stored;
    // `error` is reused here and is still null, since the check above passed.
    secret_password_store(refreshTokenSchema(), SECRET_COLLECTION_DEFAULT, "Stowport account sign-in",
                          token.c_str(), calls.token(), &BoundedCalls::Result::ready, &stored,
                          profileAttribute, profile.toRawUTF8(), nullptr);
    const bool ok = secret_password_store_finish(calls.wait(stored), &error);
    return succeeded(error) && ok;
}

bool SecretService::clear() const
{
    BoundedCalls calls(timeoutMs);
    BoundedCalls::Result call;
    secret_password_clear(refreshTokenSchema(), calls.token(), &BoundedCalls::Result::ready, &call,
                          profileAttribute, profile.toRawUTF8(), nullptr);

    GError* error = nullptr;
    secret_password_clear_finish(calls.wait(call), &error); // false without error: nothing to remove
    return succeeded(error);
}

} // namespace pz::TNAPI
