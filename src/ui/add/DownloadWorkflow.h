#pragma once

#include "process/ExternalTool.h"
#include "speech/SpeechModel.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

class AppSettings;
class SpeechModelStore;
class ToolManager;

// The steps of adding videos as the dialogs' step rail shows them, and whether each runs.
// Every answer is computed from the settings, the tools and the speech models as they stand;
// the switches write settings, so the choices hold for later dialogs. Main thread only.
namespace DownloadWorkflow {

enum class Source { Download, ImportVideos };

enum class Step { ImportVideo, Download, PlatformSubtitles, Recognition, Translation };

enum class StepState { Always, On, Off, Unavailable };

// Why a step cannot run now.
struct Blocker {
    // `EngineMissing`: the chosen model's engine is not in this build; nothing to download fixes it.
    enum class Kind { Tools, Model, EngineMissing, TranslationNotConfigured };
    Kind kind = Kind::Tools;
    QList<ExternalTool> tools;   // `tools`: in the order yt-dlp, FFmpeg
    bool toolsFailed = false;    // `tools`: at least one of them failed to install
    QString failureMessage;      // `tools`: the first failure's message
    std::optional<SpeechModel> model; // `model`, `engineMissing`: the chosen catalogue entry
    bool operator==(const Blocker &) const = default;
};

struct Context {
    AppSettings &settings;
    ToolManager &tools;
    SpeechModelStore &models;
};

QList<Step> steps(Source source);
QString rawValue(Step step);
std::optional<Step> stepFromRawValue(const QString &text);

// The chosen speech model: the catalogue entry of whisperModelID, else the default model.
SpeechModel chosenModel(const AppSettings &settings);

std::optional<Blocker> blocker(Step step, const Context &context);
bool isStepEnabled(Step step, const Context &context);
StepState stepState(Step step, Source source, const Context &context);
bool stepNeedsFix(Step step, const Context &context);
void toggleStep(Step step, const Context &context);
// What the switch of a step does: applies the value written to it (a switch already in that
// position stays as it is).
void setStepEnabled(Step step, bool enabled, const Context &context);

QString stepTitle(Step step);
QString stepCaption(Step step, bool playsOnline, const Context &context);
QString stepSymbol(Step step);

} // namespace DownloadWorkflow
} // namespace pelko
