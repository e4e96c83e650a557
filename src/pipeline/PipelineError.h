#pragma once

#include "common/AppError.h"

namespace pelko {

// A failure of a pipeline step's own; its message is what the user reads.
class PipelineError : public AppError {
public:
    explicit PipelineError(QString message) : AppError(std::move(message), QStringLiteral("pipeline")) {}
    const QString &message() const { return userMessage(); }
};

} // namespace pelko
