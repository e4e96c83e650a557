/*
 * Wraps OpenCV's cascade classifier as a PersonDetector and hands it out through one C function.
 * That function loads the cascade file before it gives the object away, so a caller gets a
 * detector with a loaded classifier or null. OpenCV's exceptions are caught in both load and
 * detect, where they become false or an empty list.
 */
#include "export/persons/CascadeDetectorModule.h"

#include "export/CascadePersonDetector.h"
#include "export/PersonDetector.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <vector>

namespace pelko {
namespace {

class OpenCVCascadeDetector : public PersonDetector {
public:
    bool load(const char *cascadeFile)
    {
        try {
            return m_cascade.load(cascadeFile);
        } catch (const cv::Exception &) {
            return false;
        }
    }

    QList<PersonBox> detect(const GrayImage &image) override
    {
        if (!image.isValid())
            return {};
        QList<PersonBox> boxes;
        try {
            // The Mat borrows the image's pixels without copying them, so the rows must lie packed
            // at width bytes each. Equalizing writes to a second Mat, which leaves the const image
            // unchanged.
            const cv::Mat frame(image.height, image.width, CV_8UC1, const_cast<char *>(image.pixels.constData()));
            cv::Mat equalized;
            cv::equalizeHist(frame, equalized);
            std::vector<cv::Rect> found;
            std::vector<int> hits;
            // One neighbour keeps weak boxes; their hit counts become the confidence.
            m_cascade.detectMultiScale(equalized, found, hits, 1.1, 1, 0, cv::Size(24, 20));
            for (size_t i = 0; i < found.size(); ++i) {
                const cv::Rect &r = found[i];
                // Boxes are fractions of the picture: x = 160 in an image 640 wide gives 0.25.
                boxes << PersonBox{double(r.x) / image.width, double(r.y) / image.height,
                                   double(r.width) / image.width, double(r.height) / image.height,
                                   CascadePersonDetector::confidenceForHits(i < hits.size() ? hits[i] : 0)};
            }
        } catch (const cv::Exception &) {
            return {};
        }
        return boxes;
    }

private:
    cv::CascadeClassifier m_cascade;
};

} // namespace
} // namespace pelko

extern "C" Q_DECL_EXPORT pelko::PersonDetector *pelkoCreateCascadeDetector(const char *cascadeFile)
{
    // The unique_ptr frees the detector when loading fails; on success the caller takes ownership.
    auto detector = std::make_unique<pelko::OpenCVCascadeDetector>();
    return detector->load(cascadeFile) ? detector.release() : nullptr;
}
