// The validated parameter groups of a layer: each stores all of its values
// or none, refuses a bad value with its own message, accepts its bounds.
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "layerTestSupport.h"

namespace {

using Values = std::vector<double>;

// One refused input: the argument position to spoil, the bad value, and the exact line sigma must
// log last for it.
struct BadValue {
    size_t index;  // which argument is spoiled
    double value;
    const wchar_t* message;
};

// One setter under test. apply passes a Values vector to the setter in argument order, and read
// returns the matching getters in that same order, so whole vectors compare position by position.
struct SetterCase {
    const char* label;
    std::function<bool(ekLayer&, const Values&)> apply;
    std::function<Values(const ekLayer&)> read;
    Values good;                                    // inside every range
    Values other;                                   // inside every range, each unlike good
    std::vector<std::pair<size_t, double>> bounds;  // accepted: exactly on a bound
    std::vector<BadValue> bad;                      // refused
};

// NaN is used as a bad value for thickness, temperature and spontaneous polarization.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Each message must equal sigma's last line character for character, including the padded
// "[ERROR]" prefix and the trailing newline.
constexpr const wchar_t* THICKNESS = L"[ERROR]   invalid layer thickness\n";
constexpr const wchar_t* COMPOSITION = L"[ERROR]   invalid layer composition\n";
constexpr const wchar_t* BOWING = L"[ERROR]   invalid bowing parameter\n";
constexpr const wchar_t* TEMPERATURE = L"[ERROR]   invalid temperature\n";
constexpr const wchar_t* ENERGY = L"[ERROR]   invalid layer energy parameters\n";
constexpr const wchar_t* PERMITTIVITY = L"[ERROR]   invalid layer permittivity\n";
constexpr const wchar_t* BANDGAP = L"[ERROR]   invalid layer bandgap parameters\n";
constexpr const wchar_t* MASS = L"[ERROR]   invalid layer effective mass parameters\n";
// The longer messages state their accepted ranges, and the bounds and bad values below probe those
// same limits.
constexpr const wchar_t* URBACH =
    L"[ERROR]   invalid Urbach parameters (accepted: Urbach.EA and Urbach.ED from 0 to 5 eV, "
    L"Urbach.EA x Urbach.GA / 2 and Urbach.ED x Urbach.GD / 2 at most 1e24 1/cm3, lifetimes "
    L"from 1e-15 to 1000 s)\n";
constexpr const wchar_t* THERM = L"[ERROR]   invalid layer optical parameters\n";
constexpr const wchar_t* MOBILITY = L"[ERROR]   invalid layer mobility parameters\n";
constexpr const wchar_t* RECOMB = L"[ERROR]   invalid recombination parameters\n";
constexpr const wchar_t* LATTICE =
    L"[ERROR]   invalid lattice parameter (valid range: [0.1 ; 1] nm)\n";
constexpr const wchar_t* PIEZO =
    L"[ERROR]   invalid piezoelectric parameters e31/e33 (accepted: from -10 to 10 C/cm2, "
    L"Lattice.e31 and Lattice.e33 from -1e5 to 1e5 C/m2 in the device file)\n";
constexpr const wchar_t* ELASTIC =
    L"[ERROR]   invalid elastic parameters c13/c33 (accepted: from 0 to 1e4 GPa)\n";
constexpr const wchar_t* SPONTANEOUS =
    L"[ERROR]   invalid spontaneous polarization (accepted: from -10 to 10 C/cm2, Lattice.Psp "
    L"from -1e5 to 1e5 C/m2 in the device file)\n";

// The table is built anew on every call, so each test gets its own lambdas and vectors. To cover a
// new setter, append one entry whose good and other values differ in every position.
std::vector<SetterCase> setterCases()
{
    return {
        {"updateMain",
         [](ekLayer& l, const Values& v) { return l.updateMain(v[0], v[1], v[2], v[3], v[4]); },
         [](const ekLayer& l) {
             // This is the five-number updateMain overload. Thickness runs from 1e-4 to 1e4,
             // compositions from 0 to 1, and both bowings from -20 to 20. Thickness 0, 1.0001e4
             // and NaN get the thickness message.
             return Values{l.getThickness(), l.getCompositionX(), l.getCompositionY(),
                           l.getBandgapBowing(), l.getAffinityBowing()};
         },
         {2.5, 0.3, 0.4, 1.5, -2.0},
         {3.5, 0.5, 0.6, -1.0, 2.0},
         {{0, 1e-4}, {0, 1e4}, {1, 0.0}, {2, 1.0}, {3, -20.0}, {4, 20.0}},
         {{0, 0.0, THICKNESS},
          {0, 1.0001e4, THICKNESS},
          {0, NaN, THICKNESS},
          {1, -0.1, COMPOSITION},
          {2, 1.1, COMPOSITION},
          {3, 20.5, BOWING},
          {4, -21.0, BOWING}}},
        {"updateTemperature",
         [](ekLayer& l, const Values& v) { return l.updateTemperature(v[0]); },
         [](const ekLayer& l) { return Values{l.getT()}; },
         {350.0},
         {400.0},
         {{0, 1.0}, {0, 2000.0}},
         {{0, 0.5, TEMPERATURE}, {0, 2001.0, TEMPERATURE}, {0, NaN, TEMPERATURE}}},
        {"updateEnergy",
         [](ekLayer& l, const Values& v) { return l.updateEnergy(v[0], v[1], v[2], v[3]); },
         [](const ekLayer& l) {
             // All four energy values share one message. Eg runs down to 0.001, affinity up to 20,
             // NC from 1e6 and NV up to 1e24, so NC 1e5 and NV 2e24 are refused.
             return Values{l.getBandgap(), l.getAffinity(), l.getNC(), l.getNV()};
         },
         {1.5, 4.1, 3e19, 2e19},
         {1.1, 4.0, 1e19, 1e19},
         {{0, 0.001}, {1, 20.0}, {2, 1e6}, {3, 1e24}},
         {{0, 0.0, ENERGY}, {1, 21.0, ENERGY}, {2, 1e5, ENERGY}, {3, 2e24, ENERGY}}},
        {"updatePermittivity",
         [](ekLayer& l, const Values& v) { return l.updatePermittivity(v[0]); },
         [](const ekLayer& l) { return Values{l.getEps()}; },
         {12.5},
         {9.5},
         {{0, 1.0}, {0, 100.0}},
         {{0, 0.99, PERMITTIVITY}, {0, 101.0, PERMITTIVITY}}},
        {"updateBandgap",
         [](ekLayer& l, const Values& v) { return l.updateBandgap(v[0]); },
         [](const ekLayer& l) { return Values{l.getBandgap()}; },
         {1.7},
         {2.7},
         {{0, 0.001}, {0, 20.0}},
         {{0, 0.0009, BANDGAP}, {0, 20.1, BANDGAP}}},
        {"updateMass",
         [](ekLayer& l, const Values& v) { return l.updateMass(v[0], v[1], v[2], v[3], v[4]); },
         [](const ekLayer& l) {
             // Me runs from 0.001 and the hole masses up to 10, so Msh 11 is refused. Eso runs
             // from 0 to 10, so -0.01 is refused.
             return Values{l.getMe(), l.getMhh(), l.getMlh(), l.getMsh(), l.getEso()};
         },
         {0.2, 0.5, 0.1, 0.3, 0.05},
         {0.3, 0.6, 0.2, 0.4, 0.1},
         {{0, 0.001}, {1, 10.0}, {4, 0.0}, {4, 10.0}},
         {{0, 0.0, MASS}, {3, 11.0, MASS}, {4, -0.01, MASS}}},
        {"updateUrbach",
         [](ekLayer& l, const Values& v) {
             // The final true keeps the Urbach model switched on. Other tests show that false
             // switches it off.
             return l.updateUrbach(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], true);
         },
         [](const ekLayer& l) {
             // Worked case: the bad GA of 1e26 replaces position 2 of other, where EA is 0.04.
             // That gives 0.04 × 1e26 / 2 = 2e24, above 1e24, so it is refused. The bound EA 5.0
             // with good GA 1e20 gives 2.5e20 and is accepted. Lifetimes of 1e-15 and 1000 pass,
             // while 1e-16 and 1001 fail.
             return Values{l.getUrbachEA(),    l.getUrbachED(),    l.getUrbachGA(),
                           l.getUrbachGD(),    l.getUrbachTaunA(), l.getUrbachTaupA(),
                           l.getUrbachTaunD(), l.getUrbachTaupD()};
         },
         {0.03, 0.06, 1e20, 2e20, 1e-9, 2e-9, 3e-9, 4e-9},
         {0.04, 0.07, 3e20, 4e20, 5e-9, 6e-9, 7e-9, 8e-9},
         {{0, 5.0}, {4, 1e-15}, {7, 1000.0}},
         {{0, 5.1, URBACH},
          {1, -0.1, URBACH},
          {2, 1e26, URBACH},
          {4, 1e-16, URBACH},
          {7, 1001.0, URBACH}}},
        {"updateTherm",
         [](ekLayer& l, const Values& v) { return l.updateTherm(v[0], v[1]); },
         [](const ekLayer& l) {
             // Thermc runs from 0 and heat up to 100, and both use the optical-parameters message.
             return Values{l.getThermc(), l.getHeat()};
         },
         {1.5, 0.8},
         {2.5, 0.9},
         {{0, 0.0}, {1, 100.0}},
         {{0, -0.1, THERM}, {1, 101.0, THERM}}},
        {"updateMobility",
         [](ekLayer& l, const Values& v) { return l.updateMobility(v[0], v[1], v[2]); },
         [](const ekLayer& l) {
             // Ebr runs from 1 to 1e12, Mobn from 0.001, and Mobp up to 1e5.
             return Values{l.getEbr(), l.getMobn(), l.getMobp()};
         },
         {1e5, 1350.0, 480.0},
         {2e5, 1000.0, 400.0},
         {{0, 1.0}, {0, 1e12}, {1, 0.001}, {2, 1e5}},
         {{0, 0.5, MOBILITY}, {1, 0.0005, MOBILITY}, {2, 2e5, MOBILITY}}},
        {"updateRecomb",
         [](ekLayer& l, const Values& v) { return l.updateRecomb(v[0], v[1], v[2], v[3], v[4]); },
         [](const ekLayer& l) {
             // Beta runs from 1e-22 to 1e-6. Cn 1e-48 is accepted but 1e-8 is refused, and Cp 1e-9
             // is accepted but 1e-49 is refused. Lifetimes run from 1e-15 to 1000.
             return Values{l.getBeta(), l.getCn(), l.getCp(), l.getTaun(), l.getTaup()};
         },
         {1e-10, 1e-30, 2e-31, 1e-6, 2e-6},
         {2e-10, 3e-30, 4e-31, 3e-6, 4e-6},
         {{0, 1e-22}, {0, 1e-6}, {1, 1e-48}, {2, 1e-9}, {3, 1e-15}, {4, 1000.0}},
         {{0, 1e-23, RECOMB},
          {1, 1e-8, RECOMB},
          {2, 1e-49, RECOMB},
          {3, 1e-16, RECOMB},
          {4, 1001.0, RECOMB}}},
        {"updateLattice",
         [](ekLayer& l, const Values& v) {
             // 0x20 is passed as the lattice type in every case, and only the ten numbers vary.
             return l.updateLattice(0x20, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                                    v[9]);
         },
         [](const ekLayer& l) {
             // Lattice a runs from 0.1 to 1, e31 and e33 from -10 to 10, the elastic constants
             // from 0 to 1e4, and Psp from -10 to 10, with NaN refused. Each group has its own
             // message, so the logged line tells which group failed.
             return Values{l.getLatticeA(),   l.getLatticeB(),   l.getLatticeC(),
                           l.getLatticeE31(), l.getLatticeE33(), l.getLatticeC11(),
                           l.getLatticeC12(), l.getLatticeC13(), l.getLatticeC33(),
                           l.getPsp()};
         },
         {0.5, 0.6, 0.7, -0.3, 0.5, 300.0, 140.0, 100.0, 390.0, -0.02},
         {0.4, 0.45, 0.55, 0.3, -0.5, 200.0, 120.0, 90.0, 380.0, 0.02},
         {{0, 0.1}, {0, 1.0}, {3, -10.0}, {4, 10.0}, {5, 0.0}, {8, 1e4}, {9, -10.0}},
         {{0, 0.09, LATTICE},
          {0, 1.01, LATTICE},
          {3, -10.5, PIEZO},
          {4, 11.0, PIEZO},
          {5, -1.0, ELASTIC},
          {7, 1.0001e4, ELASTIC},
          {9, 10.5, SPONTANEOUS},
          {9, NaN, SPONTANEOUS}}},
    };
}

class LayerSetters : public ::testing::Test {
protected:
    // One sigma is shared by every loop iteration, so a test that provokes an error must reset it
    // before the next case.
    nuSigma sigma;
};

TEST_F(LayerSetters, GoodValuesAreStoredWhole)
{
    for (const SetterCase& c : setterCases()) {
        SCOPED_TRACE(c.label);
        // A new layer for each case keeps one setter's stored values out of another's check.
        ekLayer layer(&sigma);
        ASSERT_TRUE(sigma.isOK());
        EXPECT_TRUE(c.apply(layer, c.good));
        EXPECT_TRUE(sigma.isOK());
        // EXPECT_EQ on whole vectors demands exact equality, so a setter may not round or rescale
        // a good value.
        EXPECT_EQ(c.read(layer), c.good);
        // Applying other after good shows that a second call overwrites every value, not just the
        // first.
        EXPECT_TRUE(c.apply(layer, c.other));
        EXPECT_EQ(c.read(layer), c.other);
    }
}

TEST_F(LayerSetters, BoundsAreInclusive)
{
    for (const SetterCase& c : setterCases()) {
        for (const auto& [index, value] : c.bounds) {
            SCOPED_TRACE(std::string(c.label) + " argument " + std::to_string(index) + " = " +
                         std::to_string(value));
            ekLayer layer(&sigma);
            // The test starts from good values, so only the one argument placed on its bound sits
            // at an edge.
            Values values = c.good;
            values[index] = value;
            EXPECT_TRUE(c.apply(layer, values));
            EXPECT_TRUE(sigma.isOK());
            EXPECT_EQ(c.read(layer)[index], value);
        }
    }
}

TEST_F(LayerSetters, BadValueIsRefusedWithItsMessageAndNothingStored)
{
    for (const SetterCase& c : setterCases()) {
        for (const BadValue& bad : c.bad) {
            SCOPED_TRACE(std::string(c.label) + " argument " + std::to_string(bad.index) + " = " +
                         std::to_string(bad.value));
            ekLayer layer(&sigma);
            // Good values are stored first, so the read afterwards can tell a kept value from a
            // changed one.
            ASSERT_TRUE(c.apply(layer, c.good));
            // Every other argument differs too, so a partial store shows.
            Values values = c.other;
            // Every other argument in other differs from good, so storing any of them would show
            // as a partial store.
            values[bad.index] = bad.value;
            EXPECT_FALSE(c.apply(layer, values));
            EXPECT_FALSE(sigma.isOK());
            // lastLine returns the newest line in sigma, which must be this setter's own message.
            EXPECT_EQ(lastLine(sigma), bad.message);
            // None of other's values are kept, including the arguments that were valid on their
            // own.
            EXPECT_EQ(c.read(layer), c.good);
            // Clearing the error here is needed, because a pending error makes every setter fail,
            // as the next test shows.
            sigma.reset();
        }
    }
}

TEST_F(LayerSetters, PendingErrorBlocksEverySetter)
{
    for (const SetterCase& c : setterCases()) {
        SCOPED_TRACE(c.label);
        ekLayer layer(&sigma);
        // Read before any error is raised, so these are the fresh layer's defaults.
        const Values before = c.read(layer);
        // This logs an error line into sigma before the setter runs, so the error is already
        // pending.
        sigma.update(L"[ERROR]   earlier failure\n", 1);
        EXPECT_FALSE(c.apply(layer, c.good));
        EXPECT_EQ(c.read(layer), before);
        // The blocked setter adds no line of its own, so the earlier message stays last.
        EXPECT_EQ(lastLine(sigma), L"[ERROR]   earlier failure\n");
        sigma.reset();
    }
}

TEST_F(LayerSetters, UpdateMainKeepsNameForDefaultNameAndSetsDopantType)
{
    // The layer is built with material Si and the name Absorber.
    ekLayer layer(&sigma, L"Si", L"Absorber");
    ASSERT_STREQ(layer.getName(), L"Absorber");
    // Placeholder names in any letter case keep "Absorber", while the type and numbers in the same
    // call are still stored.
    for (const wchar_t* placeholder : {L"LayerX", L"layerx", L"LAYERX"}) {
        EXPECT_TRUE(layer.updateMain(placeholder, 0x20, 3.0, 0.1, 0.2));
        EXPECT_STREQ(layer.getName(), L"Absorber");
    }
    EXPECT_DOUBLE_EQ(layer.getThickness(), 3.0);
    EXPECT_DOUBLE_EQ(layer.getCompositionX(), 0.1);
    EXPECT_DOUBLE_EQ(layer.getCompositionY(), 0.2);
    EXPECT_EQ(layer.getType(), 0x20);
    // After type 0x20 is set, the dopant reports the name "Lx".
    EXPECT_STREQ(layer.getDopant()->getName(), L"Lx");

    // A 42-character name is stored as its first 31 characters.
    EXPECT_TRUE(layer.updateMain(L"Emitter with a name longer than thirty-one", 0x10, 1, 0, 0));
    EXPECT_EQ(std::wstring(layer.getName()), L"Emitter with a name longer than");
    EXPECT_EQ(layer.getType(), 0x10);

    // A null name makes updateMain return false.
    EXPECT_FALSE(layer.updateMain(nullptr, 0x10, 1.0, 0.0, 0.0));
}

TEST_F(LayerSetters, TooLowUrbachTailSwitchesModelOffWithoutError)
{
    ekLayer layer(&sigma);
    // The test starts from a valid, active Urbach model.
    ASSERT_TRUE(layer.updateUrbach(0.03, 0.06, 1e20, 2e20, 1e-9, 2e-9, 3e-9, 4e-9, true));
    ASSERT_TRUE(layer.isUrbach());
    // Too-low cases: an EA of 0.0005 is under 1 meV. For GA 1e7, 0.03 × 1e7 / 2 = 1.5e5, and for
    // GD 3e7 with ED 0.06, 0.06 × 3e7 / 2 = 9e5, both under 1e6.
    struct {
        double ea, ed, ga, gd;
    } tooLow[] = {
        {0.0005, 0.06, 1e20, 2e20},  // tail energy below 1 meV
        {0.03, 0.0009, 1e20, 2e20},
        {0.03, 0.06, 1e7, 2e20},  // EA*GA/2 below 1e6 1/cm3
        {0.03, 0.06, 1e20, 3e7},
    };
    for (const auto& v : tooLow) {
        // Valid values are restored first, since the previous round switched the model off.
        layer.updateUrbach(0.03, 0.06, 1e20, 2e20, 1e-9, 2e-9, 3e-9, 4e-9, true);
        // A too-low tail still returns true and leaves sigma OK, logging only an info line. The
        // stored values stay at the restored set, not the 1e-8 lifetimes passed in.
        EXPECT_TRUE(layer.updateUrbach(v.ea, v.ed, v.ga, v.gd, 1e-8, 1e-8, 1e-8, 1e-8, true));
        EXPECT_TRUE(sigma.isOK());
        EXPECT_FALSE(layer.isUrbach());
        EXPECT_EQ(lastLine(sigma),
                  L"[INFO]    Urbach model disabled: energy/concentration too low\n");
        EXPECT_DOUBLE_EQ(layer.getUrbachEA(), 0.03);
        EXPECT_DOUBLE_EQ(layer.getUrbachGD(), 2e20);
        EXPECT_DOUBLE_EQ(layer.getUrbachTaunA(), 1e-9);
    }
    // The last argument false switches the model off even when every value is valid.
    EXPECT_TRUE(layer.updateUrbach(0.03, 0.06, 1e20, 2e20, 1e-9, 2e-9, 3e-9, 4e-9, false));
    EXPECT_FALSE(layer.isUrbach());
}

TEST_F(LayerSetters, TinyPiezoelectricConstantsAreLiftedToTheSmallestSize)
{
    // A nonzero magnitude below 1e-12 is stored as +1e-12 whatever its sign, so -1e-14 becomes
    // 1e-12. Zero stays zero, and 1e-12 and -2e-12 are kept.
    struct {
        double given, stored;
    } cases[] = {
        {1e-14, 1e-12}, {-1e-14, 1e-12}, {0.0, 0.0}, {1e-12, 1e-12}, {-2e-12, -2e-12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ekLayer layer(&sigma);
        ASSERT_TRUE(
            layer.updateLattice(0, 0.5, 0.5, 0.5, c.given, c.given, 0, 0, 100, 400, c.given));
        EXPECT_EQ(layer.getLatticeE31(), c.stored);
        EXPECT_EQ(layer.getLatticeE33(), c.stored);
        EXPECT_EQ(layer.getPsp(), c.stored);
        // Lattice type 0, passed as the first argument, is stored as given.
        EXPECT_EQ(layer.getLatticeType(), 0);
    }
}

TEST_F(LayerSetters, PlainStores)
{
    ekLayer layer(&sigma);
    struct {
        int given, stored;
    } mesh[] = {{3, 5}, {5, 5}, {100, 100}, {5000, 5000}, {6000, 5000}, {-7, 5}};
    for (const auto& m : mesh) {
        layer.updateMesh(m.given);
        EXPECT_EQ(layer.getMeshPoints(), m.stored) << m.given;
    }

    ASSERT_STREQ(layer.getMaterial(), L"Si");
    layer.setDirect(true);
    EXPECT_FALSE(layer.isDirect()) << "a built-in material keeps its gap kind";
    // Once the layer has a material name that is not built in, setDirect takes effect.
    layer.setMaterial(L"Perovskite", false);
    EXPECT_STREQ(layer.getMaterial(), L"Perovskite");
    layer.setDirect(true);
    EXPECT_TRUE(layer.isDirect());

    layer.updateMobility(1e6, 100.0, 50.0);
    // resetMobility stores Mobp 2e6 even though updateMobility refuses anything above 1e5.
    layer.resetMobility(1e6, 2e6);  // no checks by design
    EXPECT_DOUBLE_EQ(layer.getMobn(), 1e6);
    EXPECT_DOUBLE_EQ(layer.getMobp(), 2e6);
    EXPECT_DOUBLE_EQ(layer.getEbr(), 3e5);
    EXPECT_TRUE(sigma.isOK());
}

TEST_F(LayerSetters, MaterialNameIsCutAndAlloyMembersDerived)
{
    ekLayer layer(&sigma);
    // "AlGaAs" marks the layer as an alloy with members AlAs and GaAs.
    layer.setMaterial(L"AlGaAs", false);
    EXPECT_TRUE(layer.isAlloy());
    EXPECT_STREQ(layer.getMaterialAC(), L"AlAs");
    EXPECT_STREQ(layer.getMaterialBC(), L"GaAs");

    // The material name is cut to its first 15 characters.
    layer.setMaterial(L"AVeryLongMaterialName", false);
    EXPECT_EQ(std::wstring(layer.getMaterial()), L"AVeryLongMateri");

    wchar_t m[32], ac[32], bc[32];
    // This overload copies the name and both alloy members into the caller's buffers.
    layer.getMaterial(m, ac, bc);
    EXPECT_STREQ(m, L"AVeryLongMateri");
    EXPECT_STREQ(ac, L"AlAs");  // an unknown material does not clear the members
}

}  // namespace
