// Contact rules: barrier and recombination checks, the ohmic threshold, the
// position limit, metals with their optical index, and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "caseName.h"
#include "ekContact.h"
#include "ekLayer.h"
#include "nuSigma.h"

namespace {

// Fixture that gives each test its own nuSigma and a fresh ekContact bound to it. After each call
// the tests read sigma.err and sigma.message to see whether the contact refused its input.
class ContactTest : public ::testing::Test {
protected:
    nuSigma sigma;
    ekContact contact{&sigma};
};

TEST_F(ContactTest, StartsAsOhmicContactWithoutLayers)
{
    // These defaults are the reference values. Later tests compare against them to show that a
    // refused or ignored update changed nothing.
    EXPECT_STREQ(contact.getName(), L"ContactX");
    EXPECT_EQ(contact.getGroup(), 0x10);
    EXPECT_TRUE(contact.isOhmic());
    EXPECT_FALSE(contact.isBarrier());
    EXPECT_EQ(contact.getPhi(), 0.0);
    EXPECT_EQ(contact.getRn(), 1e7);
    EXPECT_EQ(contact.getRp(), 1e7);
    EXPECT_EQ(contact.getBoundary(), ekContact::BOUNDARY_NEUMANN);
    EXPECT_FALSE(contact.isBoundarySet());
    EXPECT_STREQ(contact.getMaterial(), L"Mx");
    EXPECT_EQ(contact.getIndexn(), 1.0);
    EXPECT_EQ(contact.getIndexk(), 0.0);
    EXPECT_EQ(contact.getLayerBefore(), nullptr);
    EXPECT_EQ(contact.getLayerAfter(), nullptr);
}

// One barrier case holds the height and group byte passed to update, and the height and group the
// contact must hold afterwards.
struct BarrierCase {
    double phi;
    uint8_t type;
    double storedPhi;
    uint8_t storedGroup;
};

std::ostream& operator<<(std::ostream& out, const BarrierCase& c)
{
    // Only the inputs are printed, since they are enough to tell the listed cases apart in the
    // generated test names.
    return out << "phi " << c.phi << " type " << int(c.type);
}

class ContactBarrierTest : public ContactTest, public ::testing::WithParamInterface<BarrierCase> {};

// A barrier below kT/q (100 K) blocks nothing: the contact becomes ohmic.
TEST_P(ContactBarrierTest, BarrierBelowThermalVoltageBecomesOhmic)
{
    const BarrierCase c = GetParam();
    // Rn 1e5, Rp 1e6 and position 7 are inside the accepted ranges, so any change to phi or the
    // group comes from the barrier rule alone.
    contact.update(L"Front", c.phi, 1e5, 1e6, c.type, nullptr, nullptr, 7);
    EXPECT_EQ(sigma.err, 0);
    EXPECT_EQ(contact.getPhi(), c.storedPhi);
    EXPECT_EQ(contact.getGroup(), c.storedGroup);
    // The low bit of the stored group must agree with isSchottky: 0x11 has it set and 0x10 has it
    // cleared.
    EXPECT_EQ(contact.isSchottky(), (c.storedGroup & 1) != 0);
    EXPECT_EQ(contact.getRn(), 1e5);
    EXPECT_EQ(contact.getRp(), 1e6);
    EXPECT_EQ(contact.getPos(), 7);
}

// Worked case: 0.0086173 lies just below 0.008617333262, which is kT/q at 100 K in volts. It is
// stored as 0.0 and the group drops from 0x11 to 0x10. The threshold value itself is kept with
// group 0x11, so the limit is inclusive. Heights 0.7 and 5.0 are kept as given, and phi 0 with
// group 0x10 stays as it is.
INSTANTIATE_TEST_SUITE_P(Barriers, ContactBarrierTest,
                         ::testing::Values(BarrierCase{0.005, 0x11, 0.0, 0x10},
                                           BarrierCase{0.0086173, 0x11, 0.0, 0x10},
                                           BarrierCase{0.008617333262, 0x11, 0.008617333262, 0x11},
                                           BarrierCase{0.7, 0x11, 0.7, 0x11},
                                           BarrierCase{5.0, 0x11, 5.0, 0x11},
                                           BarrierCase{0.0, 0x10, 0.0, 0x10}),
                         NamedByPrint());

// One call's barrier and resistances, together with whether update must accept them.
struct RangeCase {
    double phi, Rn, Rp;
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const RangeCase& c)
{
    return out << "phi " << c.phi << " Rn " << c.Rn << " Rp " << c.Rp;
}

class ContactRangeTest : public ContactTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ContactRangeTest, RefusedValuesLeaveTheContactUnchanged)
{
    const RangeCase c = GetParam();
    // Group 0x11 and position 3 are the same in every case, so acceptance depends only on phi, Rn
    // and Rp.
    contact.update(L"Back", c.phi, c.Rn, c.Rp, 0x11, nullptr, nullptr, 3);
    if (c.accepted) {
        EXPECT_EQ(sigma.err, 0);
        EXPECT_STREQ(contact.getName(), L"Back");
        EXPECT_EQ(contact.getRn(), c.Rn);
        EXPECT_EQ(contact.getRp(), c.Rp);
    } else {
        // A refusal sets the error and logs the message. It also leaves name, Rn, position and
        // group at their defaults, even though valid values for them came in the same call, so
        // update stores all or nothing.
        EXPECT_NE(sigma.err, 0);
        EXPECT_STREQ(sigma.message, L"[ERROR]   invalid contact parameters\n");
        EXPECT_STREQ(contact.getName(), L"ContactX");
        EXPECT_EQ(contact.getRn(), 1e7);
        EXPECT_EQ(contact.getPos(), 0);
        EXPECT_EQ(contact.getGroup(), 0x10);
    }
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// These cases pin the limits. Rn 1e-4 and Rp 1e8 are accepted, while Rn 0 and Rp 1.0001e8 are
// refused. A phi of -0.01 or 5.001 is refused, and so is NaN in phi or Rn.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ContactRangeTest,
    ::testing::Values(RangeCase{0.5, 1e-4, 1e8, true}, RangeCase{0.5, 0.0, 1e5, false},
                      RangeCase{0.5, 1e5, 1.0001e8, false}, RangeCase{-0.01, 1e5, 1e5, false},
                      RangeCase{5.001, 1e5, 1e5, false}, RangeCase{NaN, 1e5, 1e5, false},
                      RangeCase{0.5, NaN, 1e5, false}),
    NamedByPrint());

TEST_F(ContactTest, PositionOutsideTheMeshIsIgnoredWithoutMessage)
{
    // Positions 20000, -1 and 2^30 are dropped silently: sigma.err stays 0, and name and phi keep
    // their defaults. This differs from the parameter refusal above, which logs an error.
    for (int position : {20000, -1, 1 << 30}) {
        contact.update(L"Far", 0.5, 1e5, 1e5, 0x11, nullptr, nullptr, position);
        EXPECT_EQ(sigma.err, 0);
        EXPECT_STREQ(contact.getName(), L"ContactX");
        EXPECT_EQ(contact.getPhi(), 0.0);
    }
    // Position 19999 is accepted, so it is the highest usable position.
    contact.update(L"Far", 0.5, 1e5, 1e5, 0x11, nullptr, nullptr, 19999);
    EXPECT_EQ(contact.getPos(), 19999);
}

TEST_F(ContactTest, DefaultNameNeverReplacesAName)
{
    contact.update(L"Front", 0.0, 1e5, 1e5, 0x10, nullptr, nullptr, 0);
    // A name equal to the default in another letter case, here "contactx", keeps the name already
    // set.
    contact.update(L"contactx", 0.0, 1e5, 1e5, 0x10, nullptr, nullptr, 0);
    EXPECT_STREQ(contact.getName(), L"Front");

    // A 40-character name is stored as its first 31 characters.
    const std::wstring longName(40, L'c');
    contact.update(longName.c_str(), 0.0, 1e5, 1e5, 0x10, nullptr, nullptr, 0);
    EXPECT_EQ(std::wstring(contact.getName()), std::wstring(31, L'c'));
}

TEST_F(ContactTest, NothingChangesWhileTheErrorFlagIsSet)
{
    // With the error flag raised by hand, update changes nothing and getIndex returns false. An
    // earlier failure therefore stops later calls from altering the contact.
    sigma.err = 1;
    contact.update(L"Front", 0.5, 1e5, 1e5, 0x11, nullptr, nullptr, 0);
    EXPECT_STREQ(contact.getName(), L"ContactX");
    double n = 0.0, k = 0.0;
    EXPECT_FALSE(contact.getIndex(0.0, 1.0, 1.1, 0.5, &n, &k, false));
}

// One metal holds the name as given, the table position isStandardMaterial must report, and the n
// and k it must load.
struct MetalCase {
    const wchar_t* name;
    int index;
    double n, k;
};

std::ostream& operator<<(std::ostream& out, const MetalCase& c)
{
    out << "metal ";
    // Each wide letter is narrowed to char for the printed name. The metal names here are plain
    // ASCII, so each letter survives the cast.
    for (const wchar_t* letter = c.name; *letter != 0; ++letter) {
        out << static_cast<char>(*letter);
    }
    return out << " index " << c.index;
}

class ContactMetalTest : public ContactTest, public ::testing::WithParamInterface<MetalCase> {};

TEST_P(ContactMetalTest, MetalBringsItsIndexInAnyLetterCase)
{
    const MetalCase c = GetParam();
    int index = -1;
    // isStandardMaterial writes the table position through its pointer argument.
    ASSERT_TRUE(ekContact::isStandardMaterial(c.name, &index));
    EXPECT_EQ(index, c.index);
    contact.updateMaterial(c.name);
    EXPECT_EQ(contact.getIndexn(), c.n);
    EXPECT_EQ(contact.getIndexk(), c.k);
    double n = 0.0, k = 0.0;
    // With a metal set, getIndex returns that metal's constant n and k for these arguments.
    EXPECT_TRUE(contact.getIndex(0.0, 1.0, 1.12, 0.6, &n, &k, false));
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(k, c.k);
}

// Positions 0 to 6 run Al, Ag, Au, Cu, Ni, Pt, Ti. Mixed-case names such as "pT" and "CU" show
// that matching ignores letter case.
INSTANTIATE_TEST_SUITE_P(
    Metals, ContactMetalTest,
    ::testing::Values(MetalCase{L"Al", 0, 0.72079, 5.6418}, MetalCase{L"ag", 1, 0.042204, 3.4332},
                      MetalCase{L"au", 2, 0.43804, 2.295}, MetalCase{L"CU", 3, 0.95753, 2.6036},
                      MetalCase{L"Ni", 4, 1.1317, 1.7954}, MetalCase{L"pT", 5, 1.34, 1.03},
                      MetalCase{L"Ti", 6, 1.25, 0.962}),
    NamedByPrint());

TEST_F(ContactTest, UnknownMaterialKeepsTheIndex)
{
    // The index is set to 2.5 and 0.3 first. The unknown name "ITO" is then stored as the material
    // but leaves those values in place.
    ASSERT_TRUE(contact.updateIndexnk(2.5, 0.3));
    contact.updateMaterial(L"ITO");
    EXPECT_STREQ(contact.getMaterial(), L"ITO");
    EXPECT_EQ(contact.getIndexn(), 2.5);
    EXPECT_EQ(contact.getIndexk(), 0.3);
    EXPECT_FALSE(ekContact::isStandardMaterial(L"ITO", nullptr));
    EXPECT_FALSE(ekContact::isStandardMaterial(nullptr, nullptr));
    // A longer name that starts with a known metal, such as "Aluminium" against "Al", is refused,
    // so a prefix alone does not match. Null is refused too.
    EXPECT_FALSE(ekContact::isStandardMaterial(L"Aluminium", nullptr));
}

// The region marks alloys in the group byte, where a contact keeps its kind.
TEST_F(ContactTest, AlloyMaterialKeepsSchottkyKind)
{
    // The contact first becomes Schottky with group 0x11. Setting an alloy name then derives its
    // first binary member, AlAs, but must not change the group.
    contact.update(L"Front", 0.8, 1e5, 1e5, 0x11, nullptr, nullptr, 0);
    contact.updateMaterial(L"AlGaAs");
    EXPECT_TRUE(contact.isSchottky());
    EXPECT_EQ(contact.getGroup(), 0x11);
    EXPECT_STREQ(contact.getMaterialAC(), L"AlAs");
}

TEST_F(ContactTest, GetOpticFillsOnlyGivenOutputs)
{
    contact.updateMaterial(L"Au");
    contact.updateThickness(0.05);
    // The buffer starts as "?" and the outputs start at -1, so a missing write would show. The k
    // pointer is null, and getOptic must skip it without failing.
    wchar_t material[ekRegion::MATERIAL_SIZE] = L"?";
    double thickness = -1.0, n = -1.0;
    contact.getOptic(material, &thickness, &n, nullptr);
    EXPECT_STREQ(material, L"Au");
    EXPECT_EQ(thickness, 0.05);
    EXPECT_EQ(n, 0.43804);
}

TEST_F(ContactTest, CopyOfPlatinumContactTakesTheMetalIndex)
{
    ekContact source(&sigma);
    source.update(L"Back", 0.9, 2e5, 3e5, 0x11, nullptr, nullptr, 12);
    source.updateMaterial(L"Pt");
    ASSERT_TRUE(source.updateIndexnk(4.0, 2.0));  // stored after the metal's
    // The copy holds the platinum values 1.34 and 1.03, not the 4.0 and 2.0 set on the source
    // after the material.
    contact.copy(&source);
    EXPECT_EQ(contact.getIndexn(), 1.34);
    EXPECT_EQ(contact.getIndexk(), 1.03);
    EXPECT_STREQ(contact.getName(), L"Back");
    EXPECT_EQ(contact.getPhi(), 0.9);
    EXPECT_EQ(contact.getRn(), 2e5);
    EXPECT_EQ(contact.getRp(), 3e5);
    EXPECT_EQ(contact.getPos(), 12);
    EXPECT_TRUE(contact.isSchottky());
}

// A device written from a copy must read back as the original: tunnelling,
// boundary condition and the index source travel with the copy.
TEST_F(ContactTest, CopyKeepsTunnellingBoundaryAndIndexFile)
{
    ekContact source(&sigma);
    source.setTunnel(true);
    // Dirichlet and "boundary set" differ from a fresh contact's Neumann and unset state, so
    // matching values on the copy show they were carried.
    source.setBoundary(ekContact::BOUNDARY_DIRICHLET);
    source.setBoundarySet(true);
    ASSERT_TRUE(source.updateIndexFile(L"front.nk", true));
    contact.copy(&source);
    EXPECT_TRUE(contact.isTunnel());
    EXPECT_EQ(contact.getBoundary(), ekContact::BOUNDARY_DIRICHLET);
    EXPECT_TRUE(contact.isBoundarySet());
    // The test stops here if no file name was carried, before comparing the text.
    ASSERT_NE(contact.getIndexFile(), nullptr);
    EXPECT_STREQ(contact.getIndexFile(), L"front.nk");
    // The index model is compared with the source's own rather than a fixed value, so the test
    // holds whichever model updateIndexFile selected.
    EXPECT_EQ(contact.getIndexModel(), source.getIndexModel());
}

}  // namespace
