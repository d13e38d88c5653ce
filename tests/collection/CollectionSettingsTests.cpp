// Every model's engine after construction: the block settings of its row, the knobs at mid
// travel mapped through its ranges (the stated centres), and the master and depth handling.
#include "tests/collection/CollectionTestKit.h"

using namespace colltest;

namespace
{
// What the knobs at 5 give each model: the centres of its ranges (gain, master, presence, depth,
// bass, mid, treble), written as stated for the model, independent of the skews in the rows.
struct Centres
{
    // The model id handed to the gear factory and shown by SCOPED_TRACE when a check fails.
    const char* name;
    float gain, master, presence, depth, bass, mid, treble;
};

// Each entry is built by name through the factory, so the order here need not follow
// Collection::models; the first test only checks that the two counts agree.
const Centres centres[] = {
    { "Marrowby", 6.0f, 0.01f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Pellsworth", 6.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Thoranby", 19.8f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Sannick", 6.0f, 0.02f, 3.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Coskin", 6.0f, 0.0055f, 3.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Harrowmel", 6.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Baskerel", 6.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Wrenfold", 6.0f, 0.02f, 3.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Irrimoth", 6.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Mantovel", 26.0f, 0.01f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Ostrand", 6.0f, 0.01f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Lusarn", 9.0f, 0.008f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Jostrel", 6.0f, 0.01f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Olvester", 9.0f, 0.01f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Selvor", 49.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Mellorin", 1.0f, 0.0225f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },
    { "Strevin", 6.0f, 0.01f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Cavering", 9.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Rundell", 150.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Ambrith", 89.0f, 0.02f, 10.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Saffel Clean", 15.0f, 0.02f, 0.0f, 4.0f, 0.5f, 0.5f, 0.5f },
    { "Wistral", 150.0f, 0.02f, 0.0f, 4.0f, 0.5f, 0.5f, 0.5f },
    { "Blenvor", 150.0f, 0.02f, 0.0f, 4.0f, 0.5f, 0.5f, 0.5f },
    { "Tembric", 89.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Pellrow", 49.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Brosmere", 6.0f, 0.01f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Brevvan", 3.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Kittamar", 2.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Wilbrack", 9.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Drummock", 49.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Corvallen", 2.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Mellorin Drive", 1.0f, 2.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Quembly", 4.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Vondral", 9.0f, 0.02f, 8.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Saffel Drive", 10.0f, 0.01f, 0.0f, 4.0f, 0.5f, 0.5f, 0.5f },
    { "Trasker", 6.0f, 0.0055f, 0.0f, 7.5f, 0.5f, 0.5f, 0.5f },
    { "Sturrow", 6.0f, 0.0055f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Alvastin", 6.0f, 0.0055f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Kalbrun", 6.0f, 0.0055f, 0.0f, 8.0f, 0.5f, 0.5f, 0.5f },
    { "Yornwell", 6.0f, 0.0055f, 0.0f, -2.5f, 0.5f, 0.5f, 0.5f },
    { "Quillet", 6.0f, 0.0055f, 0.0f, 0.0f, 0.5f, 0.25f, 0.5f },
    { "Gudrim", 6.0f, 0.0055f, 3.0f, 0.0f, 0.5f, 0.75f, 0.5f },
    { "Pradis", 6.0f, 0.0055f, 0.0f, 0.0f, 0.5f, 0.25f, 0.5f },
    { "Fostrum", 9.0f, 0.02f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Ondrick", 6.0f, 0.0055f, 3.0f, 0.0f, 0.5f, 0.5f, 0.5f },
    { "Cradwick", 6.0f, 0.0055f, 0.0f, 0.0f, 0.5f, 0.25f, 0.5f },
    { "Norvast", 17.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },
    { "Ilvernis", 17.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },
    { "Kelvast", 17.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },
    { "Gorrabel", 17.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },
    { "Haskith", 17.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },
    { "Fentrim", 2.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.1534375f },
    { "Kobrin", 6.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.1534375f },
    { "Ratchel", 33.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.1534375f },
    { "Mirvis", 13.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.1534375f },
    { "Quasset", 6.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.1534375f },
    { "Volpin", 33.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.1534375f },
    { "Orrant", 7.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.1534375f },
    { "Lathom", 17.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.1534375f },
    { "Spurnel", 13.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.1534375f },
    { "Hobbet", 17.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, -0.1534375f },
};

// Checks that every setting a row lists for a block reached the pair with exactly the row's value;
// posted() also checks that the left and right blocks agree.
template <typename Pair, typename Block>
void expectPairSettings (const Pair& pair, const Collection::BlockSettings<Block>& settings, const char* what)
{
    for (const auto& s : settings)
    {
        // ASSERT inside this void helper returns from the helper only, so the remaining settings
        // of this block go unchecked while the rest of the test runs on.
        ASSERT_TRUE (wasPosted (pair, s.setting)) << what << " " << (int) s.setting;
        // Exact equality holds because these values are copied from the row, not mapped through a
        // range.
        EXPECT_EQ (posted (pair, s.setting), s.value) << what << " " << (int) s.setting;
    }
}
} // namespace

TEST (CollectionSettings, EveryModelHoldsItsRowAfterConstruction)
{
    // With equal counts and one entry per model, every model is visited once.
    ASSERT_EQ ((int) std::size (centres), Collection::modelCount);
    for (const auto& c : centres)
    {
        SCOPED_TRACE (c.name);
        // Null means the factory built some other gear for this name, and the ASSERT ends the test
        // there.
        auto gear = makeCollectionGear (c.name);
        ASSERT_NE (gear, nullptr);
        auto& m = modelOf (*gear);
        const auto& row = m.getRow();

        // Knob-driven values: each range's centre at mid travel.
        EXPECT_NEAR (inputCapGain (m), c.gain, 1.0e-4f * std::max (1.0f, c.gain));
        // The tolerance is relative above 1 and absolute below it: a centre of 0.0055 allows 1e-6,
        // while a centre of 2 allows 2e-6.
        EXPECT_NEAR (m.getMasterMapped(), c.master, 1.0e-6f * std::max (1.0f, c.master));
        // The knob position itself stays at exactly 0.5, and the next line shows the power amp's
        // master is posted that raw position, while the mapped level is only read back through
        // getMasterMapped.
        EXPECT_EQ (m.getMasterValue(), 0.5f);
        EXPECT_EQ (powerAmp (m, PowerAmp::Setting::master), 0.5f);
        // Presence and depth use a fixed absolute tolerance, so centres such as -2.5 or 10 are
        // compared the same way.
        EXPECT_NEAR (powerAmp (m, PowerAmp::Setting::presence), c.presence, 1.0e-5f);
        EXPECT_NEAR (powerAmp (m, PowerAmp::Setting::depth), c.depth, 1.0e-5f);
        // The tone stack keeps bass (12) and mid (13) in the slots of their limited twins 9 and 10.
        EXPECT_NEAR (toneStack (m, ToneStack::Setting::bass), c.bass, 1.0e-6f);
        EXPECT_NEAR (toneStack (m, ToneStack::Setting::mid), c.mid, 1.0e-6f);
        // Some centres here are negative (-0.1534375), and the absolute tolerance treats them like
        // the others.
        EXPECT_NEAR (toneStack (m, ToneStack::Setting::treble), c.treble, 1.0e-6f);
        // The master-tone link sits at 0 at mid travel, and is sent only by linked models.
        EXPECT_EQ (wasPosted (m.toneStacks, ToneStack::Setting::dryAmount), row.masterToneLink > 0.0f);
        // The value is read only when the setting was posted, so models without the link skip it.
        if (row.masterToneLink > 0.0f)
            EXPECT_EQ (toneStack (m, ToneStack::Setting::dryAmount), 0.0f);

        // Block settings as the row gives them; tube values on every stage, then single stages.
        expectPairSettings (m.toneStacks, row.toneStack, "ToneStack");
        // These three calls run for every model, even one whose block is switched off by the row's
        // enabled flags.
        expectPairSettings (m.powerAmps, row.powerAmp, "PowerAmp");
        expectPairSettings (m.inputCaps, row.inputCap, "InputCap");
        // ASSERT keeps the stages[stage] index below within the stages the model actually built.
        ASSERT_EQ (m.getNumTubeStages(), row.tubeStages);
        for (int stage = 0; stage < row.tubeStages; ++stage)
        {
            auto& pair = *m.tubes.stages[stage];
            // Every-stage values are checked on each stage unless a single-stage entry targets
            // this stage and setting. For example, an entry {stage 1, setting 0} skips setting 0
            // here on stage 1 only, and the loop at 138 checks its own value instead.
            for (const auto& s : row.tubeEveryStage)
            {
                bool replaced = false;
                // Scans all single-stage entries, because more than one may target the same stage.
                for (int i = 0; i < row.numTubeSingleStages; ++i)
                    replaced =
                        replaced
                        || (stage == row.tubeSingleStages[i].stage && row.tubeSingleStages[i].setting == s.setting);
                if (! replaced)
                    EXPECT_EQ (posted (pair, s.setting), s.value) << "stage " << stage << " tube " << (int) s.setting;
            }
            // Single-stage values are checked only on the stage they name.
            for (int i = 0; i < row.numTubeSingleStages; ++i)
            {
                const auto& t = row.tubeSingleStages[i];
                if (stage == t.stage)
                    EXPECT_EQ (posted (pair, t.setting), t.value) << "stage " << stage << " tube " << (int) t.setting;
            }
        }

        // Gains and switches.
        EXPECT_EQ (m.inputGain, row.inputGain);
        // The model's field names differ from the row's (postToneGain against interStageGain,
        // masterThreshold against masterBoostStart); the pairing here states which maps to which.
        EXPECT_EQ (m.postToneGain, row.interStageGain);
        EXPECT_EQ (m.outputGain, row.outputGain);
        EXPECT_EQ (m.masterThreshold, row.masterBoostStart);
        EXPECT_EQ (m.masterBoostDb, row.masterBoostDb);
        EXPECT_EQ (m.toneStackOn, row.toneStackEnabled);
        EXPECT_EQ (m.powerAmpOn, row.powerAmpEnabled);
        // The gain-stage switch is expected off for every model, whatever its row says.
        EXPECT_EQ (m.gainStageOn, 0);
    }
}

TEST (CollectionSettings, FamiliesShareWhatTheyShare)
{
    // Bass amps and pedals: one tube stage, input gain 100, the plain-gain power amp and the
    // master as a level from 0.04 to 2.
    for (int i = 46; i < Collection::modelCount; ++i)
    {
        const auto& row = Collection::models[i];
        SCOPED_TRACE (row.displayName);
        EXPECT_EQ (row.tubeStages, 1);
        EXPECT_EQ (row.inputGain, -100.0f);
        // ASSERT on the size makes begin() below refer to the single entry.
        ASSERT_EQ (row.powerAmp.size(), 1);
        EXPECT_EQ (row.powerAmp.begin()->setting, ModellingDSP::KorvaneDSP::PowerAmp::Setting::bypass);
        EXPECT_EQ (row.powerAmp.begin()->value, 1.0f);
        // Exact float comparisons, since the row stores these bounds directly.
        EXPECT_EQ (row.ranges[Collection::masterRange].start, 0.04f);
        EXPECT_EQ (row.ranges[Collection::masterRange].end, 2.0f);
    }
    // Stage 1 keeps the every-stage values of tube 0 and 1 in the standard models.
    for (auto* name : { "Pellsworth", "Thoranby", "Lusarn", "Sannick", "Cavering" })
    {
        SCOPED_TRACE (name);
        auto gear = makeCollectionGear (name);
        auto& stage1 = *modelOf (*gear).tubes.stages[1];
        EXPECT_EQ (posted (stage1, 0), 0.16f);
        EXPECT_EQ (posted (stage1, 1), 1.11f);
    }
    auto jostrel = makeCollectionGear ("Jostrel");
    // Jostrel's first stage must never receive these two settings, not even as a default.
    EXPECT_FALSE (wasPosted (*modelOf (*jostrel).tubes.stages[0], 2));
    EXPECT_FALSE (wasPosted (*modelOf (*jostrel).tubes.stages[0], 11));
}
