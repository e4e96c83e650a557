#pragma once

#include "library/LibraryPrompter.h"

#include <QList>

#include <deque>

namespace pelko::test {

// Answers prompts from a script, in order, and keeps every request; an empty script closes
// each prompt without a choice.
class ScriptedPrompter : public LibraryPrompter {
public:
    std::deque<PromptAnswer> script;
    QList<PromptRequest> requests;

    Task<PromptAnswer> present(PromptRequest request) override
    {
        requests.append(request);
        if (script.empty())
            co_return PromptAnswer{};
        PromptAnswer answer = script.front();
        script.pop_front();
        co_return answer;
    }
    static PromptAnswer button(int index) { return {index, std::nullopt}; }
    static PromptAnswer path(const QString &chosen) { return {-1, chosen}; }
};

} // namespace pelko::test
