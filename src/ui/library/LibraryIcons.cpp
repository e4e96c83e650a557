/*
 * Keeps the icons in one constant table and answers lookups by name with a linear search, which is
 * enough for so few entries. Views ask for the path and the fill flag separately, and both come
 * from the same row.
 */
#include "LibraryIcons.h"

#include <QStringList>

namespace pelko {

namespace {

struct Icon {
    const char *name;
    // Of the three source- icons two are filled; source-x is stroked like all the others.
    bool filled;
    const char *path;
};

// Each "M" starts a new subpath, so one string can hold separate strokes: "plus" is a line from
// 12,5 down 14 and one from 5,12 across 14. Circles end their arc 0.01 beside its start and close
// it with "z", because SVG draws no arc between identical points.
const Icon icons[] = {
    {"film.stack", false, "M5 8h14v11H5z M7 5h10 M9 2.5h6 M9 11.5v4l3.5-2z"},
    {"globe", false, "M12 3a9 9 0 1 0 0.01 0z M3 12h18 M12 3c-3 3-3 15 0 18 M12 3c3 3 3 15 0 18"},
    {"internaldrive", false, "M3 14l2.5-8h13L21 14v5H3z M3 14h18 M16.5 16.5h1.5"},
    {"gearshape", false,
     "M12 8.8a3.2 3.2 0 1 0 0.01 0z M12 2.5v3 M12 18.5v3 M2.5 12h3 M18.5 12h3 M5.3 5.3l2.1 2.1 "
     "M16.6 16.6l2.1 2.1 M5.3 18.7l2.1-2.1 M16.6 7.4l2.1-2.1"},
    {"waveform", false, "M3 12h1.5 M6.5 9v6 M9.5 5v14 M12.5 8v8 M15.5 4v16 M18.5 9.5v5 M21 12h0.5"},
    {"sparkles", false, "M10 3l1.8 5.2L17 10l-5.2 1.8L10 17l-1.8-5.2L3 10l5.2-1.8z M18 14l0.9 2.1L21 17l-2.1 0.9L18 20l-0.9-2.1L15 17l2.1-0.9z"},
    {"character.bubble", false, "M4 4h16v11H10l-4 4v-4H4z M9 12l3-6 3 6 M10 10h4"},
    {"exclamationmark.bubble", false, "M4 4h16v11H10l-4 4v-4H4z M12 7v4 M12 12.8v0.4"},
    {"plus", false, "M12 5v14 M5 12h14"},
    {"folder", false, "M3 6h6l2 2h10v11H3z"},
    {"arrow.up.forward.square", false, "M4 4h16v16H4z M9 15l6-6 M10 9h5v5"},
    {"checkmark", false, "M5 12.5l4.5 4.5L19 7"},
    {"chevron.up.chevron.down", false, "M8 9l4-4 4 4 M8 15l4 4 4-4"},
    {"source-youtube", true,
     "M2.5 8.2c0.2-1.7 1.2-2.8 2.9-2.9C7.6 5.1 9.8 5 12 5s4.4 0.1 6.6 0.3c1.7 0.1 2.7 1.2 2.9 2.9 "
     "0.2 1.3 0.2 2.5 0.2 3.8s0 2.5-0.2 3.8c-0.2 1.7-1.2 2.8-2.9 2.9C16.4 18.9 14.2 19 12 19s-4.4-0.1-6.6-0.3"
     "c-1.7-0.1-2.7-1.2-2.9-2.9C2.3 14.5 2.3 13.3 2.3 12s0-2.5 0.2-3.8z M10 9v6l5.2-3z"},
    {"source-bilibili", true,
     "M7 2.5l3 3h4l3-3 1.2 1.2L16.4 5.5H19a3 3 0 0 1 3 3v8.5a3 3 0 0 1-3 3H5a3 3 0 0 1-3-3V8.5a3 3 0 0 1 3-3h2.6"
     "L5.8 3.7z M5 8v9.5h14V8z M8 10.5l2.5 1-2.5 1z M16 10.5l-2.5 1 2.5 1z"},
    {"source-x", false, "M4.5 4h4l11 16h-4z M19.5 4l-6.4 7.3 M4.5 20l6.4-7.3"},
};

} // namespace

QString LibraryIcons::path(const QString &name)
{
    for (const Icon &icon : icons) {
        // Names must match exactly, including case.
        if (name == QLatin1String(icon.name))
            return QString::fromLatin1(icon.path);
    }
    return {};
}

bool LibraryIcons::isFilled(const QString &name)
{
    for (const Icon &icon : icons) {
        if (name == QLatin1String(icon.name))
            return icon.filled;
    }
    // An unknown name counts as stroked, which is harmless as its path is empty.
    return false;
}

// Keeps the order of the table.
QStringList LibraryIcons::names()
{
    QStringList list;
    for (const Icon &icon : icons)
        list.append(QString::fromLatin1(icon.name));
    return list;
}

} // namespace pelko
