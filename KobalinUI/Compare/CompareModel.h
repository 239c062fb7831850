#pragma once

// The samples behind the compare screen: for one video, a short stretch from its middle encoded
// once per quality into a private work folder, each sample's size turned into an estimate of the
// whole video's output and handed to the app model as soon as it exists. Main thread only.
//
// QML sees the dictionaries keyed by the quality's raw value; `original` and `error` are empty
// when there is none.

#include "Converter/ConversionJob.h"
#include "AppModel/ModelValues.h"
#include "Library/MediaLibrary.h"
#include "Models/ConversionSettings.h"
#include "Models/VideoRecords.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSizeF>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace kbl {

class AppModel;

class CompareModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("AppModel/AppModel.h")

    Q_PROPERTY(QVariantMap clips READ clipsValue NOTIFY clipsChanged FINAL)           // quality → file path
    Q_PROPERTY(QVariantMap sizes READ sizesValue NOTIFY sizesChanged FINAL)           // quality → bytes
    Q_PROPERTY(QVariantMap clipOffset READ clipOffsetValue NOTIFY clipOffsetChanged FINAL) // quality → seconds
    Q_PROPERTY(QString original READ originalValue NOTIFY originalChanged FINAL)
    Q_PROPERTY(QString quality READ qualityValue WRITE setQualityValue NOTIFY qualityChanged FINAL)
    Q_PROPERTY(QString error READ errorValue NOTIFY errorChanged FINAL)
    Q_PROPERTY(double start READ start NOTIFY startChanged FINAL) // seconds
    Q_PROPERTY(double clipSeconds READ clipSeconds NOTIFY clipSecondsChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)

public:
    // The work folder goes in the user's cache folder.
    explicit CompareModel(QObject *parent = nullptr);
    // The work folder goes in `workRoot`, which must be a private folder of the user's or creatable as one.
    explicit CompareModel(const QString &workRoot, QObject *parent = nullptr);
    ~CompareModel() override;

    const QHash<Quality, QString> &clips() const { return m_clips; }
    const QHash<Quality, qint64> &sizes() const { return m_sizes; }
    const QHash<Quality, double> &clipOffsets() const { return m_clipOffset; }
    const std::optional<QString> &original() const { return m_original; }
    Quality quality() const { return m_quality; }
    void setQuality(Quality quality);
    const std::optional<QString> &error() const { return m_error; }
    double start() const { return m_start; }
    double clipSeconds() const { return m_clipSeconds; }
    const QString &workDir() const;
    bool loading() const { return m_loading; }

    // Prepares the source, then makes the samples one after another, the current quality first.
    // Never fails: a failure ends up in `error`. Returns early once cleanup() has run.
    QCoro::Task<> load(VideoItem item, AppModel *model, ConversionSettings settings);
    // The screen's start: the sheet's settings or the defaults, their quality shown first;
    // `finished` follows the end of the load.
    Q_INVOKABLE void begin(const kbl::VideoValue &item, bool fromSheet, kbl::AppModel *model);

    // Cancels a running sample and releases the prepared source; the work folder goes once the
    // running conversion has stopped (at once when none runs). Errors are ignored. Later loads
    // make nothing.
    Q_INVOKABLE void cleanup();

    // Texts the screen shows: "1.2 GB", a quality's title, a video's "title · resolution tag".
    Q_INVOKABLE static QString bytesText(qint64 bytes);
    Q_INVOKABLE static QString qualityTitle(const QString &raw);
    Q_INVOKABLE static QString subtitle(const kbl::VideoValue &item);

    // The zoom level a pinch ending at `zoom` settles on: the nearest of 1, 2 and 4, a tie going
    // to the lower one.
    Q_INVOKABLE static double snappedZoom(double zoom);
    // `pan` held within ±size × (zoom − 1) ÷ 2 on each axis.
    Q_INVOKABLE static QSizeF clampedPan(QSizeF pan, QSizeF area, double zoom);
    // The split position under x in an area `width` wide, 0 to 1.
    Q_INVOKABLE static double splitAt(double x, double width);

    // The estimate of the whole video's output from one sample: size ÷ max(clip, 0.1) × length,
    // truncated toward zero.
    static qint64 estimate(qint64 sampleBytes, double clipSeconds, double videoSeconds);
    // Where the stretch starts and how long it is, for a video of `videoSeconds`.
    static MediaTimeRange stretch(double videoSeconds);
    // The qualities in the order their samples are made: `first`, then the others in case order.
    static QList<Quality> sampleOrder(Quality first);
    // The conversion of one sample: the stretch of the video, at `quality`, never shrunk nor
    // paced, into "<quality>.mp4" in `folder`.
    static ConversionJob sampleJob(const QString &source, const VideoFacts &facts, const ConversionSettings &settings,
                                   Quality quality, const QString &folder);

Q_SIGNALS:
    void clipsChanged();
    void sizesChanged();
    void clipOffsetChanged();
    void originalChanged();
    void qualityChanged();
    void errorChanged();
    void startChanged();
    void clipSecondsChanged();
    void loadingChanged();
    void finished();
    // The work folder and every file of the run are gone.
    void cleanedUp();

private:
    struct Run;

    QVariantMap clipsValue() const;
    QVariantMap sizesValue() const;
    QVariantMap clipOffsetValue() const;
    QString originalValue() const { return m_original.value_or(QString()); }
    QString qualityValue() const { return m_quality.rawValue(); }
    void setQualityValue(const QString &raw);
    QString errorValue() const { return m_error.value_or(QString()); }
    void fail(const QString &description);
    static QCoro::Task<> makeSamples(std::shared_ptr<Run> run, QPointer<CompareModel> self, VideoItem item,
                                     QPointer<AppModel> model, ConversionSettings settings);
    void setLoading(bool loading);

    std::shared_ptr<Run> m_run;
    QHash<Quality, QString> m_clips;
    QHash<Quality, qint64> m_sizes;
    QHash<Quality, double> m_clipOffset;
    std::optional<QString> m_original;
    Quality m_quality = Quality::looksTheSame;
    std::optional<QString> m_error;
    double m_start = 0;
    double m_clipSeconds = 5;
    bool m_loading = false;
};

} // namespace kbl
