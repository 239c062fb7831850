// Every derived value announces a change whenever one of its inputs changes, so QML bindings on
// it never go stale.

#include "ModelRig.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

using namespace kbl;
using namespace kbl::testing;

namespace {

// Joins two tables by input name: one maps each input to a mutation of the rig, the other lists,
// per property, the inputs that property is computed from. For each pair a fresh rig is filled, a
// spy is put on the property's notify signal and the mutation is run. A name listed for a property
// therefore has to exist in the mutation table. The second test reads values from inside the
// signal handlers, which catches a signal sent before its value is up to date.
const VideoItem cam = video(QStringLiteral("cam.mov"), 300'000'000, VideoOrigin::camera);
const VideoItem chat = video(QStringLiteral("chat.mp4"), 500'000'000, VideoOrigin::whatsapp);
const VideoItem uhd = video(QStringLiteral("uhd.mov"), 900'000'000, VideoOrigin::camera, std::nullopt, 3840, 2160);

using Mutation = std::function<void(ModelRig &)>;

const std::map<std::string, Mutation> &inputs()
{
    // Built once, on the first call, and shared by reference. The lambdas capture nothing and work
    // only on the rig passed in. Each one has to move its input away from what the test set up
    // first: the sheet, for instance, goes from cam to uhd, because setting an equal value gives
    // no reason to signal.
    static const std::map<std::string, Mutation> table{
        {"allItems", [](ModelRig &rig) { rig.scanNow({chat, uhd}); }},
        {"limitBytes", [](ModelRig &rig) { rig.model->setLimitBytes(400'000'000); }},
        {"defaults",
         [](ModelRig &rig) {
             ConversionSettings s = rig.model->defaults();
             s.quality = Quality::smallest;
             rig.model->setDefaults(s);
         }},
        {"samples", [](ModelRig &rig) { rig.model->recordSamples({{Quality::looksTheSame, 290'000'000}}, cam); }},
        {"filter", [](ModelRig &rig) { rig.model->setFilter(VideoOrigin(VideoOrigin::camera)); }},
        {"sort", [](ModelRig &rig) { rig.model->setSort(SortOrder::Oldest); }},
        {"selection", [](ModelRig &rig) { rig.model->toggle(cam); }},
        {"sheetItems", [](ModelRig &rig) { rig.model->openSheet({uhd}); }},
        {"sheetSettings",
         [](ModelRig &rig) {
             ConversionSettings s = rig.model->sheetSettings();
             s.shrink4K = true;
             rig.model->setSheetSettings(s);
         }},
        {"batch", [](ModelRig &rig) { rig.engine.start({cam}, ConversionSettings::defaults(), {}); }},
    };
    return table;
}

} // namespace

TEST(AppModelDerived, EveryDerivedValueSignalsWhenAnyOfItsInputsChanges)
{
    const std::vector<std::string> summaryInputs{"allItems", "limitBytes", "defaults", "samples"};
    // Works on a copy, so the shared summary inputs stay as they are for the next row.
    const auto with = [&](std::initializer_list<const char *> more) {
        std::vector<std::string> out = summaryInputs;
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    const std::vector<std::pair<const char *, std::vector<std::string>>> derived{
        {"currentScanFloor", {"limitBytes"}},
        {"summary", summaryInputs},
        {"otherVideoBytes", summaryInputs},
        {"originsPresent", summaryInputs},
        {"estimates", {"defaults", "samples"}},
        {"sheetFigures", {"sheetItems", "sheetSettings", "samples"}},
        {"hasBigVideos", {"sheetItems"}},
        {"visibleItems", with({"filter", "sort"})},
        {"pickTitle", with({"filter", "sort"})},
        {"selectedItems", with({"sort", "selection"})},
        {"selectedFreeable", with({"sort", "selection"})},
        {"allVisibleSelected", with({"filter", "selection"})},
        {"needsInAppConfirm", {"batch"}},
        {"clearConfirmTitle", {"batch"}},
        {"clearConfirmMessage", {"batch"}},
        {"clearConfirmButton", {"batch"}},
    };
    for (const auto &[property, inputNames] : derived) {
        for (const std::string &input : inputNames) {
            SCOPED_TRACE(std::string(property) + " after a change of " + input);
            // A new rig for each pair keeps one mutation from hiding or causing the signal
            // expected of another.
            ModelRig rig;
            rig.scanNow({cam, chat});
            rig.model->openSheet({cam});
            const QMetaObject *meta = rig.model->metaObject();
            // An unknown name gives index -1 and an invalid property, so the assertion stops the
            // test before a spy is built on it.
            const QMetaProperty p = meta->property(meta->indexOfProperty(property));
            ASSERT_TRUE(p.isValid() && p.hasNotifySignal());
            // Created after the scan and the sheet, whose own signals would otherwise be counted.
            QSignalSpy spy(rig.model.get(), p.notifySignal());
            inputs().at(input)(rig);
            // One mutation may reach a property along several paths, so repeated signals are
            // accepted.
            EXPECT_GE(spy.count(), 1);
        }
    }
}

TEST(AppModelDerived, NotifiedValuesAreCurrentWhenTheSignalArrives)
{
    ModelRig rig;
    rig.scanNow({cam, chat});
    QStringList titles;
    QList<qint64> freeable;
    QObject::connect(rig.model.get(), &AppModel::visibleItemsChanged, [&] { titles.append(rig.model->pickTitle()); });
    QObject::connect(rig.model.get(), &AppModel::selectedItemsChanged,
                     [&] { freeable.append(rig.model->selectedFreeable()); });
    rig.model->setFilter(VideoOrigin(VideoOrigin::whatsapp));
    rig.model->setSelection({});
    // The whole list is compared, so exactly one signal is expected, already carrying the title
    // for chat alone.
    EXPECT_EQ(titles, QStringList{QStringLiteral("1 WhatsApp video")});
    EXPECT_EQ(freeable, QList<qint64>{0});
}
