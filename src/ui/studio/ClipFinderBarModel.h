#pragma once

#include "ClipFinderBarState.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace pelko {

class AppSettings;
class StudioModel;

// The clip finder bar over a film's studio and the settings: what it shows (recomputed when
// either changes, signalled only when it differs) and its actions. While a re-run runs in the
// compact layout its button stops the request, as the full layout's stop button does.
class ClipFinderBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the studio")
    Q_PROPERTY(int layout READ layout NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
    Q_PROPERTY(QString settingsButton READ settingsButton NOTIFY changed)
    Q_PROPERTY(QString runningLine READ runningLine NOTIFY changed)
    Q_PROPERTY(QString stopButton READ stopButton NOTIFY changed)
    Q_PROPERTY(bool menusEnabled READ menusEnabled NOTIFY changed)
    Q_PROPERTY(double menusOpacity READ menusOpacity NOTIFY changed)
    Q_PROPERTY(QString findButton READ findButton NOTIFY changed)
    Q_PROPERTY(bool findIsRetry READ findIsRetry NOTIFY changed)
    Q_PROPERTY(bool findEnabled READ findEnabled NOTIFY changed)
    Q_PROPERTY(double findOpacity READ findOpacity NOTIFY changed)
    Q_PROPERTY(int message READ message NOTIFY changed)
    Q_PROPERTY(QString messageText READ messageText NOTIFY changed)
    Q_PROPERTY(bool offersFeedback READ offersFeedback NOTIFY changed)
    Q_PROPERTY(QString feedbackTitle READ feedbackTitle NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool rerunSpins READ rerunSpins NOTIFY changed)
    Q_PROPERTY(QString rerunTooltip READ rerunTooltip NOTIFY changed)
    Q_PROPERTY(QString model READ model NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(QVariantList amountItems READ amountItems NOTIFY changed)
    Q_PROPERTY(QVariantList modelItems READ modelItems NOTIFY changed)
    Q_PROPERTY(QString manageProvidersText READ manageProvidersText CONSTANT)
    Q_PROPERTY(QString amountHeading READ amountHeading CONSTANT)

public:
    enum Layout { NoProvider, Running, Ready, Compact };
    Q_ENUM(Layout)
    enum Message { NoMessage, ErrorMessage, NothingFoundMessage, HintMessage };
    Q_ENUM(Message)

    // `openProviderSettings` shows the settings' page of AI providers in the library window.
    ClipFinderBarModel(StudioModel &studio, AppSettings &settings, std::function<void()> openProviderSettings,
                       QObject *parent = nullptr);

    const ClipFinderBar::State &state() const { return m_state; }
    int layout() const { return int(m_state.layout); }
    QString status() const { return m_state.status; }
    QString prompt() const { return m_state.prompt; }
    QString settingsButton() const { return m_state.settingsButton; }
    QString runningLine() const { return m_state.runningLine; }
    QString stopButton() const { return m_state.stopButton; }
    bool menusEnabled() const { return m_state.menusEnabled; }
    double menusOpacity() const { return m_state.menusOpacity; }
    QString findButton() const { return m_state.findButton; }
    bool findIsRetry() const { return m_state.findIsRetry; }
    bool findEnabled() const { return m_state.findEnabled; }
    double findOpacity() const { return m_state.findOpacity; }
    int message() const { return int(m_state.message); }
    QString messageText() const { return m_state.messageText; }
    bool offersFeedback() const { return m_state.offersFeedback; }
    QString feedbackTitle() const { return m_state.feedbackTitle; }
    QString notice() const { return m_state.notice; }
    bool rerunSpins() const { return m_state.rerunSpins; }
    QString rerunTooltip() const { return m_state.rerunTooltip; }
    QString model() const { return m_inputs.model; }
    QString amountText() const { return ClipFinderBar::amountRangeText(m_inputs.amount); }
    // {text, checked} for few, some and many.
    QVariantList amountItems() const;
    // The model menu as one list: {text, heading} for a provider, then {text, checked, index}
    // for each of its models, `index` counting models over all providers.
    QVariantList modelItems() const;
    QString manageProvidersText() const { return ClipFinderBar::manageProviders(); }
    QString amountHeading() const { return ClipFinderBar::amountHeading(); }

    // Starts a request with the chosen provider and model and the amount; nothing without a
    // choice, without transcript lines, or while one runs.
    Q_INVOKABLE void find();
    Q_INVOKABLE void stop();
    // The compact layout's button: stops a running request, else starts one.
    Q_INVOKABLE void rerun();
    Q_INVOKABLE void setAmount(int index);
    Q_INVOKABLE void chooseModel(int index);
    Q_INVOKABLE void openSettings();
    // For the feedback link of the message line.
    Q_INVOKABLE pelko::FeedbackContext feedbackContext() const;
    // The same as {source, lines}, as the feedback link asks for it.
    Q_INVOKABLE QVariantMap feedbackReport() const;
    // Reads the transcript again (the player tells when its lines change).
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    ClipFinderBar::Inputs readInputs() const;

    StudioModel &m_studio;
    AppSettings &m_settings;
    std::function<void()> m_openProviderSettings;
    ClipFinderBar::Inputs m_inputs;
    ClipFinderBar::State m_state;
    QVariantList m_modelItems; // as last signalled
};

} // namespace pelko
