#pragma once

#include <QString>
#include <QUuid>

namespace pelko::bench {

// The film of the studio benchmarks, as its window title shows it.
inline constexpr const char *studioFilmTitle = "剪辑课";

// A returning user's profile in HOME whose library holds one 1280×720 film of a minute with
// its sound and a transcript of 30 lines; returns the film's id.
QUuid seedStudioFilm(const QString &home);

} // namespace pelko::bench
