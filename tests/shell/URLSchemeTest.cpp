/*
 * Runs a table of URLs through the scheme parser and compares each result as a short text: "file"
 * with a path, "film" with an id, or "none" when the URL is not a valid request.
 */
#include "shell/URLScheme.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

const char *const filmID = "6F1C2B9E-3D4A-4E5F-8A7B-0C1D2E3F4A5B";

std::string describe(const std::optional<URLScheme::Request> &request)
{
    if (!request)
        return "none";
    if (const auto *file = std::get_if<URLScheme::OpenFile>(&*request))
        return "file " + file->file.toLocalFile().toStdString();
    // QUuid prints lower case, so the id is raised to match filmID.
    return "film " + std::get<URLScheme::OpenFilm>(*request).id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

struct ParseCase {
    QString url;
    std::string expected;
};

} // namespace

class URLSchemeParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(URLSchemeParse, GivesTheRequest)
{
    EXPECT_EQ(describe(URLScheme::parse(GetParam().url)), GetParam().expected) << GetParam().url.toStdString();
}

// The scheme matches in any case, but "open" only in lower case. Paths are decoded and cleaned, so
// /a/b/../c%20d.mp4 gives /a/c d.mp4. A relative path is passed over in favour of an id, and the
// first of two paths wins.
INSTANTIATE_TEST_SUITE_P(Table, URLSchemeParse, ::testing::Values(
    ParseCase{"pelko://open?path=/Users/a/Movies/x.mp4", "file /Users/a/Movies/x.mp4"},
    ParseCase{"pelko://open?path=/a/b/../c%20d.mp4", "file /a/c d.mp4"},
    ParseCase{"pelko://open?path=Movies/x.mp4", "none"},
    ParseCase{QString("pelko://open?path=Movies/x.mp4&id=") + filmID, std::string("film ") + filmID},
    ParseCase{"pelko://open?path=/a.mp4&path=/b.mp4", "file /a.mp4"},
    ParseCase{QString("Pelko://open?id=") + filmID, std::string("film ") + filmID},
    ParseCase{QString("PELKO://open?id=") + filmID, std::string("film ") + filmID},
    ParseCase{QString("pelko://Open?id=") + filmID, "none"},
    ParseCase{QString("pelko://OPEN?id=") + filmID, "none"},
    ParseCase{"pelko://open", "none"},
    ParseCase{QString("pelko://play?id=") + filmID, "none"},
    ParseCase{"pelko://open?id=not-a-uuid", "none"},
    ParseCase{QString("pelko://open?id={") + filmID + "}", "none"},
    ParseCase{QString("https://open?id=") + filmID, "none"}));
