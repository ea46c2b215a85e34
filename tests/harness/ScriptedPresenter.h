#pragma once

#include "app/MessagePresenter.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace stowport::test
{

/** Installs itself as the program's message presenter for its lifetime: questions are answered
    from a queue of answers (No when it runs out), and every box is recorded. */
class ScriptedPresenter : public pz::App::MessagePresenter
{
public:
    ScriptedPresenter() { MessagePresenter::set(this); }
    ~ScriptedPresenter() override { MessagePresenter::set(nullptr); }

    void answer(bool yes) { answers.push_back(yes); }

    bool askYesNo(const Message& message) override
    {
        shown.push_back(message);
        if (whileOpen)
            whileOpen();
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }

    void showNotice(const Message& message, std::function<void()> onClosed) override
    {
        shown.push_back(message);
        if (onClosed)
            onClosed();
    }

    /** How many boxes of this title were shown. */
    int count(const juce::String& title) const
    {
        return static_cast<int>(std::count_if(shown.begin(), shown.end(),
                                              [&title](const Message& m) { return m.title == title; }));
    }

    /** The titles of the boxes shown, in order. */
    std::vector<juce::String> titles() const
    {
        std::vector<juce::String> result;
        for (const auto& message : shown)
            result.push_back(message.title);
        return result;
    }

    std::vector<Message> shown;
    std::function<void()> whileOpen; // runs while a question is open, before it is answered

private:
    std::deque<bool> answers;
};

} // namespace stowport::test
