#include "export/CascadePersonDetector.h"

#include "common/AppError.h"

#include <QFile>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <vector>

namespace pelko {

struct CascadePersonDetector::Impl {
    cv::CascadeClassifier cascade;
};

CascadePersonDetector::CascadePersonDetector(const QString &cascadeFile) : m_impl(std::make_unique<Impl>())
{
    bool loaded = false;
    try {
        loaded = m_impl->cascade.load(QFile::encodeName(cascadeFile).toStdString());
    } catch (const cv::Exception &) {
        loaded = false;
    }
    if (!loaded)
        throw AppError(QStringLiteral("无法载入人物检测模型：%1").arg(cascadeFile),
                       QStringLiteral("detector_missing"));
}

CascadePersonDetector::~CascadePersonDetector() = default;

QString CascadePersonDetector::defaultCascadeFile()
{
    return QStringLiteral(PELKO_OPENCV_CASCADES_DIR "/haarcascade_upperbody.xml");
}

QList<PersonBox> CascadePersonDetector::detect(const GrayImage &image)
{
    if (!image.isValid())
        return {};
    QList<PersonBox> boxes;
    try {
        const cv::Mat frame(image.height, image.width, CV_8UC1, const_cast<char *>(image.pixels.constData()));
        cv::Mat equalized;
        cv::equalizeHist(frame, equalized);
        std::vector<cv::Rect> found;
        std::vector<int> hits;
        // One neighbour keeps weak boxes; their hit counts become the confidence.
        m_impl->cascade.detectMultiScale(equalized, found, hits, 1.1, 1, 0, cv::Size(24, 20));
        for (size_t i = 0; i < found.size(); ++i) {
            const cv::Rect &r = found[i];
            boxes << PersonBox{double(r.x) / image.width, double(r.y) / image.height,
                               double(r.width) / image.width, double(r.height) / image.height,
                               confidenceForHits(i < hits.size() ? hits[i] : 0)};
        }
    } catch (const cv::Exception &) {
        return {};
    }
    return boxes;
}

} // namespace pelko
