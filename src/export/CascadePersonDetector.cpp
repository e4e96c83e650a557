/*
 * Finds people in a gray image by handing it to a detector that lives in a separately loaded
 * module. The constructor gets the module's create function from moduleEntry(), builds the
 * detector from the cascade path and throws if either step gives nothing, so detect() can use the
 * pointer unchecked.
 */
#include "export/CascadePersonDetector.h"

#include "common/AppError.h"
#include "export/persons/CascadeDetectorModule.h"
#include "platform/ProgramModule.h"

#include <QFile>
#include <QLibrary>

namespace pelko {
namespace {

// Opened once, on the first detector, and kept: its detectors run its code.
CreateCascadeDetector *moduleEntry()
{
    // A failed lookup is kept as null too, so later detectors fail without another try until the
    // program restarts.
    static CreateCascadeDetector *const entry = [] {
        const QString path = programModulePath(PELKO_PERSONS_MODULE_INSTALLED, PELKO_PERSONS_MODULE_BUILT);
        if (path.isEmpty()) {
            qWarning("pelko: the person detector module (libpelko_persons.so) is missing");
            return static_cast<CreateCascadeDetector *>(nullptr);
        }
        // QLibrary's destructor does not unload the library, so the resolved function stays valid
        // after this local is gone.
        QLibrary module(path);
        auto *create = reinterpret_cast<CreateCascadeDetector *>(module.resolve(createCascadeDetectorSymbol));
        if (!create)
            qWarning("pelko: cannot open the person detector module: %s", qPrintable(module.errorString()));
        return create;
    }();
    return entry;
}

} // namespace

struct CascadePersonDetector::Impl {
    std::unique_ptr<PersonDetector> detector;
};

CascadePersonDetector::CascadePersonDetector(const QString &cascadeFile) : m_impl(std::make_unique<Impl>())
{
    if (CreateCascadeDetector *create = moduleEntry())
        m_impl->detector.reset(create(QFile::encodeName(cascadeFile).constData()));
    // Covers both a module that did not open and a create call that returned null.
    if (!m_impl->detector)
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
    return m_impl->detector->detect(image);
}

} // namespace pelko
