#pragma once

#include <QString>

namespace pelko {

// The text with API keys and bearer tokens replaced by "••••": header and field forms
// ("Authorization: Bearer …", "x-api-key: …", "\"api_key\": \"…\"", "?key=…") and the bare
// shapes of the translation providers' keys ("sk-…", "AIza…", "gsk_…", "xai-…"), and the user and
// password of a link ("http://user:pass@host" reads "http://••••@host"). Failure texts
// pass through it before they are shown, copied, logged or handed to feedback, since a provider's
// error can echo the request that carried the key.
QString maskSecrets(const QString &text);

} // namespace pelko
