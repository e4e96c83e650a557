#pragma once

#include "export/PersonDetector.h"

#include <QString>

#include <memory>

namespace pelko {

// Upper bodies by OpenCV's Haar cascade ("haarcascade_upperbody.xml" of opencv-data), run in
// the person detector module (export/persons), which is opened with the first detector.
//
// The cascade gives no probability, only how many overlapping hits were merged into a box.
// confidence = hits ÷ (hits + 6) puts the threshold 0.3 between two and three hits, so that a
// box counts as a person exactly when OpenCV's own default (three neighbours) would keep it.
class CascadePersonDetector : public PersonDetector {
public:
    // Throws AppError when the module or the cascade file cannot be loaded.
    explicit CascadePersonDetector(const QString &cascadeFile = defaultCascadeFile());
    ~CascadePersonDetector() override;

    static QString defaultCascadeFile();
    static double confidenceForHits(int hits) { return hits > 0 ? double(hits) / (hits + 6) : 0; }

    QList<PersonBox> detect(const GrayImage &image) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace pelko
