#pragma once

#include "translation/LLMEndpoint.h"

#include <QString>

namespace pelko {

// The settings of one translation run.
struct TranslationConfiguration {
    LLMEndpoint endpoint;
    // The target language as written into the prompts ("Simplified Chinese").
    QString targetLanguage;
    int batchSize = 30;     // most lines per request, at least 1
    int concurrency = 3;    // most batches in flight, and the provider limit handed on
    QString prompt;         // the user's instruction; blank means the built-in one
    bool usesFullContext = false;
};

} // namespace pelko
