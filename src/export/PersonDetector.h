#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace pelko {

// An 8-bit grey picture, rows packed without padding.
struct GrayImage {
    int width = 0;
    int height = 0;
    QByteArray pixels;
    bool isValid() const { return width > 0 && height > 0 && pixels.size() == qsizetype(width) * height; }
};

// An upper body found in a picture, in coordinates normalised to 0…1 of its width and height.
struct PersonBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double confidence = 0; // 0…1; above 0.3 counts as a person
    bool operator==(const PersonBox &) const = default;
};

// Finds upper bodies in a picture. One instance is used by one thread at a time.
class PersonDetector {
public:
    virtual ~PersonDetector() = default;
    // Every body found, in the detector's own order; empty when there is none or it failed.
    virtual QList<PersonBox> detect(const GrayImage &image) = 0;
};

// The horizontal centre of the largest box (the first of equal ones) when its confidence is
// above 0.3; a smaller box is never considered, however sure.
std::optional<double> personCenter(const QList<PersonBox> &boxes);

} // namespace pelko
