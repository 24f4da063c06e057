// Light sources and the generation they produce: the setters' ranges and
// messages, the spectrum record (bins of a spectrum file, attenuation in the
// anode, totals), and Beer-Lambert absorption on the mesh, whose generation
// integrated over the control boxes must be the absorbed flux on any mesh.
#include <functional>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

#include "ElecSweep.h"
#include "ekContact.h"
#include "ekSpectrumAM15.h"
#include "simulatorFixture.h"

namespace {

// Absorption coefficients below are alpha = FOUR_PI * k / wavelength in 1/um, with wavelengths in
// um, and a layer of thickness d transmits exp(-alpha * d).
constexpr double FOUR_PI = 12.566370614359172;

// Builds on SimulatorFixture, which supplies sim, device, sigma and the file helpers, with what
// the generation checks share: a constant-index absorber, the generation integral and an uneven
// mesh file.
class LightTest : public SimulatorFixture {
protected:
    // Fluxes read from the light record are normalised; multiplying by the photon-flux norm brings
    // them back to 1/cm2/s, which is why every comparison with a flux such as 1e17 goes through
    // scale().
    double scale() const { return sim.getNorm().photonFlux; }

    // An index table with the same n and k at every wavelength, so the
    // absorption coefficient is exactly 4 pi k / lambda.
    std::wstring constantIndexFile(const char* name, double k)
    {
        std::ostringstream text;
        // Four decimals keep k exact for the values used here (0.1, 0.2, 0.4); a k with more
        // digits would be rounded in the file, and alpha would no longer match 4 pi k / lambda.
        text << std::fixed << std::setprecision(4) << "# wavelength\tn\tk\n";
        // Rows from 0.2 to 2 um bracket every wavelength the checks use (0.5 and 0.6 um), so
        // interpolating between rows returns the same n and k.
        for (double wl : {0.2, 0.4, 0.6, 0.8, 1.0, 2.0}) {
            text << wl << "\t3.5000\t" << k << "\n";
        }
        return writeFile(name, text.str());
    }

    // Adds a GaAs layer on the given number of points and gives it the constant index file; the
    // two EXPECTs record a failure, but the layer is returned either way and the caller goes on
    // with it.
    ekLayer* absorber(double thickness, double k, const char* file, int points = 200)
    {
        ekLayer* layer = addLayer(L"GaAs", thickness, 0x10, 1e16, points);
        EXPECT_TRUE(layer->updateIndexFile(constantIndexFile(file, k).c_str(), true));
        EXPECT_TRUE(layer->loadIndexFile());
        return layer;
    }

    // Generation integrated over the control boxes.
    double generationIntegral() const
    {
        double sum = 0.0;
        // A rectangle rule over the control boxes. The boxes tile the device (see the mesh
        // checks), so the sum is the integral of Gop over the device on any spacing, uniform or
        // not.
        for (int i = 0; i < sim.getPoints(); ++i) {
            sum += sim.getMesh().mat.Gop[i] * sim.getMesh().controlWidth(i);
        }
        return sum;
    }

    // A mesh file over [0, thickness] whose steps alternate between h and
    // 10 h.
    int meshTenfold(double thickness, double h)
    {
        std::ostringstream text;
        // Seventeen digits make each position read back as the same double, so the mesh read in is
        // the one written out.
        text.precision(17);
        double z = 0.0;
        int rows = 0;
        // A position is written only while a narrow and a wide step (11 h together) still fit
        // before thickness. On exit z lies at least h below thickness, so the two closing rows, z
        // and thickness, keep the positions strictly increasing. With h = 0.0025 um the steps
        // alternate between 0.0025 and 0.025 um.
        for (bool wide = false; z + 11 * h < thickness; wide = !wide) {
            text << z << "\n";
            ++rows;
            z += wide ? 10 * h : h;
        }
        text << z << "\n" << thickness << "\n";
        rows += 2;
        sim.setMeshFilename(writeFile("mesh.txt", text.str()).c_str());
        // The device thickness must be current before meshInit, which is handed the thickness the
        // file has to span.
        device.updateThickness();
        const int count = sim.meshInit(thickness);
        // meshInit returns the number of positions it read, so it must match every row written,
        // the two closing rows included.
        EXPECT_EQ(count, rows);
        return count;
    }
};

TEST_F(LightTest, MonochromaticRangesAndTheLightOffThreshold)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    struct Case {
        double wavelength, flux;
        bool accepted;
        uint8_t kind;  // light type afterwards
    };
    // The cases mark the bounds. Wavelengths of 0.09 and 10.5 um and fluxes of -1 and 2e28 are
    // refused. A flux of 999 is accepted but leaves the light type at 0, while 1000 turns the
    // light on with type 0x10.
    const Case cases[] = {
        {0.5, 999.0, true, 0},  // below 1000 photons the light is off
        {0.5, 1000.0, true, 0x10}, {0.5, 1e17, true, 0x10}, {0.09, 1e17, false, 0},
        {10.5, 1e17, false, 0},    {0.5, 2e28, false, 0},   {0.5, -1.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wavelength);
        SCOPED_TRACE(c.flux);
        // Each case starts from a clean status, so a refusal's error flag and message belong to
        // that case alone.
        sigma.reset();
        EXPECT_EQ(sim.setLightMono(&device, c.wavelength, c.flux, 0x10), c.accepted);
        EXPECT_EQ(sim.getLightType(), c.kind);
        if (!c.accepted) {
            EXPECT_EQ(lastMessage(),
                      L"[ERROR]   light spectrum not set: invalid [wavelength flux] data\n");
            EXPECT_FALSE(sigma.isOK());
        } else if (c.kind != 0) {
            EXPECT_NEAR(sim.getLightTotal(2) * scale(), c.flux, 1e-9 * c.flux);
            // Total 3 is the power. Each photon carries 1.239842 / wavelength eV, converted with
            // 1.602176e-19 J/eV: 1e17 photons at 0.5 um carry 2.479684 eV each, about 0.0397
            // W/cm2.
            EXPECT_NEAR(sim.getLightTotal(3), c.flux * 1.239842 / 0.5 * 1.602176e-19,
                        1e-12 * c.flux);
            EXPECT_DOUBLE_EQ(sim.getReferenceWavelength(), 0.5);
        } else {
            // With the light off, the flux after the anode (total 0) and the incident flux (total
            // 2) are both zero.
            EXPECT_EQ(sim.getLightTotal(0), 0.0);
            EXPECT_EQ(sim.getLightTotal(2), 0.0);
        }
    }
    // A null device is refused as well.
    EXPECT_FALSE(sim.setLightMono(nullptr, 0.5, 1e17, 0x10));
}

TEST_F(LightTest, AnodeAbsorptionOfAMonochromaticLineAndItsWarnings)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    ekContact* anode = device.getAnode();
    anode->updateThickness(0.02);
    ASSERT_TRUE(anode->updateIndexnk(2.0, 0.5));
    ASSERT_TRUE(sim.setLightMono(&device, 0.6, 1e17, 0x10));
    // T = exp(-4 pi x 0.5 / 0.6 x 0.02) = exp(-0.2094), about 0.811. Total 0 is the flux left
    // after the anode and total 2 the incident flux, so their ratio is T.
    const double T = std::exp(-FOUR_PI * 0.5 / 0.6 * 0.02);
    EXPECT_NEAR(sim.getLightTotal(0) / sim.getLightTotal(2), T, 1e-12);

    // An anode that lets almost nothing through warns, but is no error.
    anode->updateThickness(5.0);
    const std::string warning =
        "[WARNING] monochromatic light flux decreases to almost zero (due to absorption in the "
        "anode)\n";
    // nowarn only silences the printed warning: both passes must still succeed and leave the
    // status OK.
    for (bool quiet : {false, true}) {
        sigma.nowarn = quiet;
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(sim.setLightMono(&device, 0.6, 1e17, 0x10));
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(sigma.isOK());
        EXPECT_EQ(printed.find(warning) != std::string::npos, !quiet) << printed;
    }
    // Restored so that later settings print warnings again.
    sigma.nowarn = false;

    // A contact thinner than 1e-5 um transmits everything.
    anode->updateThickness(5e-6);
    ASSERT_TRUE(sim.setLightMono(&device, 0.6, 1e17, 0x10));
    // Exact equality: below the thickness threshold no attenuation factor is applied at all, not
    // merely one close to 1.
    EXPECT_EQ(sim.getLightTotal(0), sim.getLightTotal(2));
}

TEST_F(LightTest, WavelengthGridOfAQuantumEfficiencySweep)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    // (1.2 - 0.3) / 0.01 + 1 gives the 91 wavelengths checked below; a sweep has light type 0x11.
    ASSERT_TRUE(sim.setLightEQE(&device, 0.3, 1.2, 0.01, 1e17));
    const ElecSweep* light = sim.getSweepLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getPoints(), 91);
    EXPECT_EQ(sim.getLightType(), 0x11);
    EXPECT_NEAR(light->getData(0, 90), 1.2, 1e-12);
    // Rows 0, 30, 60 and 90 are checked. Record row 0 holds the wavelength, row 1 the incident
    // flux, and row 3 the flux after the anode, equal to row 1 here. Row 4 is zero, and every
    // point is marked as set.
    for (int i = 0; i < 91; i += 30) {
        EXPECT_NEAR(light->getData(0, i), 0.3 + 0.01 * i, 1e-12);
        EXPECT_NEAR(light->getData(1, i) * scale(), 1e17, 1e5);
        EXPECT_EQ(light->getData(3, i), light->getData(1, i));
        EXPECT_EQ(light->getData(4, i), 0.0);
        EXPECT_EQ(light->getMask(i), ElecSweep::MASK_SET);
    }
    // Total 2 sums the whole sweep, 91 wavelengths of 1e17 each, not the flux of one wavelength.
    EXPECT_NEAR(sim.getLightTotal(2) * scale(), 91e17, 1e7);

    struct Refusal {
        double start, end, step, flux;
        const wchar_t* message;
    };
    // The bounds the refusals show: at most 5000 wavelengths, so 0.1 to 10 um needs a step of at
    // least 9.9 / 4999 = 0.0019804 um, where 0.001 gives 9901 wavelengths. The step must lie
    // between 1e-6 um and End - Start, which is 0.9 here, so a step of 1 fails. Start must lie
    // within 0.1 to 10 um, and the flux must be at most 1e28.
    const Refusal refusals[] = {
        // Each refusal names the values it refuses and the bound.
        {0.1, 10.0, 0.001, 1e17,
         L"[ERROR]   invalid wavelength number of points: Light.Step = 0.001 um gives 9901 "
         L"wavelengths (valid range: [1 ; 5000]; a step of at least 0.0019804 um)\n"},
        {0.3, 1.2, 2e-7, 1e17,
         L"[ERROR]   invalid wavelength range: Light.Start = 0.3, Light.End = 1.2, Light.Step = "
         L"2e-07 um (valid range: [0.1 ; 10] um ; min step: 1e-06 um, at most End - Start)\n"},
        {0.3, 1.2, 1.0, 1e17,
         L"[ERROR]   invalid wavelength range: Light.Start = 0.3, Light.End = 1.2, Light.Step = "
         L"1 um (valid range: [0.1 ; 10] um ; min step: 1e-06 um, at most End - Start)\n"},
        {0.05, 1.2, 0.01, 1e17,
         L"[ERROR]   invalid wavelength range: Light.Start = 0.05, Light.End = 1.2, Light.Step = "
         L"0.01 um (valid range: [0.1 ; 10] um ; min step: 1e-06 um, at most End - Start)\n"},
        {0.3, 1.2, 0.01, 1e29,
         L"[ERROR]   light spectrum not set: invalid flux (valid range: [0 ; 1e28] 1/cm2/s)\n"},
    };
    for (const Refusal& r : refusals) {
        sigma.reset();
        EXPECT_FALSE(sim.setLightEQE(&device, r.start, r.end, r.step, r.flux));
        EXPECT_EQ(lastMessage(), r.message);
    }
}

TEST_F(LightTest, SpectrumFileRowsBecomeBins)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    // Three rows of 1e16, at 0.5, 0.6 and 0.7 um.
    const std::wstring file = writeFile("spectrum.txt", "0.5\t1e16\n0.6\t1e16\n0.7\t1e16\n");
    ASSERT_TRUE(sim.setLightCustom(&device, file.c_str(), 0x80));
    const ElecSweep* light = sim.getSweepLight();
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(light->getPoints(), 3);
    // Each bin reaches halfway to its neighbours: 0.05 um for the end rows and 0.1 um for the
    // middle one, so 1e16 becomes 5e14, 1e15 and 5e14.
    const double bins[] = {5e14, 1e15, 5e14};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(light->getData(1, i) * scale(), bins[i], 1e-9 * bins[i]) << i;
    }
    EXPECT_EQ(sim.getLightType(), 0x80);

    // One row has no neighbour to size its bin: it is one line of that flux.
    ASSERT_TRUE(sim.setLightCustom(&device, writeFile("line.txt", "0.55\t3e16\n").c_str(), 0x11));
    ASSERT_EQ(sim.getSweepLight()->getPoints(), 1);
    EXPECT_NEAR(sim.getSweepLight()->getData(1, 0) * scale(), 3e16, 1e3);

    // A row the spectrum cannot take is named, with what is wrong with it.
    const std::wstring rule =
        L" (the wavelengths increase by at least 1e-06 um from row to row, within 0.1 to 10 um, "
        L"and the fluxes lie within 0 to 1e+28 1/cm2/s)\n";
    const struct {
        const char* text;
        const wchar_t* said;
    } bad[] = {
        // The file's line, its header counted, and the data row.
        {"# wavelength\tflux\n0.5\t1e16\n0.5\t1e16\n",
         L"line 3 (row 2): the wavelength 0.5 um does not exceed 0.5 um"},
        {"0.6\t1e16\n0.7\t1e16\n\n0.65\t1e16\n",
         L"line 4 (row 3): the wavelength 0.65 um does not exceed 0.7 um"},
        {"0.5\t1e16\n11\t1e16\n",
         L"line 2 (row 2): the wavelength 11 um lies outside 0.1 to 10 um"},
        {"0.05\t1e16\n0.5\t1e16\n",
         L"line 1 (row 1): the wavelength 0.05 um lies outside 0.1 to 10 um"},
        {"# flux\n0.5\t-1\n0.6\t1e16\n",
         L"line 2 (row 1): the flux -1 1/cm2/s lies outside 0 to 1e+28"},
        {"0.5\t1e16\n0.6\t2e28\n",
         L"line 2 (row 2): the flux 2e+28 1/cm2/s lies outside 0 to 1e+28"},
    };
    for (const auto& b : bad) {
        sigma.reset();
        // Every case writes the same file name, so each message names that one path.
        const std::wstring file = writeFile("bad.txt", b.text);
        EXPECT_FALSE(sim.setLightCustom(&device, file.c_str(), 0x80)) << b.text;
        EXPECT_EQ(lastMessage(),
                  L"[ERROR]   invalid custom light spectrum " + file + L", " + b.said + rule)
            << b.text;
    }
    // An unreadable file fails with a message, never silently.
    sigma.reset();
    EXPECT_FALSE(sim.setLightCustom(&device, path("missing.txt").c_str(), 0x80));
    EXPECT_FALSE(sigma.isOK());
}

// Each light says what it is as it is switched on: a spectrum file swept
// wavelength by wavelength is no monochromatic source the user set.
TEST_F(LightTest, EachLightSaysWhatItIsWhenSwitchedOn)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    // Output type 0x10 sends the [LIGHT] lines to stdout, where they are captured.
    sigma.setOutputType(0x10);
    const std::wstring file = writeFile("spectrum.txt", "0.5\t1e16\n0.6\t1e16\n0.7\t1e16\n");
    // The lights are installed in this order on one simulator. The last entry repeats the swept
    // file after a wavelength sweep, so its line must not be the sweep's monochromatic line
    // carried over.
    const struct {
        const char* name;
        std::function<bool()> install;
        const char* said;
    } lights[] = {
        {"spectrum file", [&] { return sim.setLightCustom(&device, file.c_str(), 0x80); },
         "[LIGHT]   External light source switched ON\n"},
        {"spectrum file swept", [&] { return sim.setLightCustom(&device, file.c_str(), 0x11); },
         "[LIGHT]   Spectrum file swept wavelength by wavelength"},
        {"wavelength sweep", [&] { return sim.setLightEQE(&device, 0.4, 0.6, 0.1, 1e16); },
         "[LIGHT]   Monochromatic light source switched ON\n"},
        {"spectrum file swept after a sweep",
         [&] { return sim.setLightCustom(&device, file.c_str(), 0x11); },
         "[LIGHT]   Spectrum file swept wavelength by wavelength"},
    };
    for (const auto& light : lights) {
        SCOPED_TRACE(light.name);
        testing::internal::CaptureStdout();
        const bool installed = light.install();
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(installed) << out;
        EXPECT_NE(out.find(light.said), std::string::npos) << out;
        // find and rfind differ only when "switched ON" occurs at least twice, so each
        // installation prints at most one such line; no such line at all also passes, since both
        // calls then give npos.
        EXPECT_EQ(out.find("switched ON") != out.rfind("switched ON"), false) << "one line";
    }
}

TEST_F(LightTest, SpectrumThroughAnAbsorbingAnode)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    ekContact* anode = device.getAnode();
    anode->updateThickness(0.01);
    ASSERT_TRUE(anode->updateIndexnk(1.5, 0.4));
    // Two wavelength and flux pairs are given directly, with no file.
    const double pairs[] = {0.4, 1e16, 0.8, 3e16};
    sigma.setOutputType(0x10);
    ASSERT_TRUE(sim.setLightData(&device, 2, pairs, 0x80));
    const ElecSweep* light = sim.getSweepLight();
    double in = 0.0, out = 0.0;
    for (int i = 0; i < 2; ++i) {
        const double wl = pairs[2 * i];
        // T at 0.4 um is exp(-0.1257), about 0.882; at 0.8 um it is exp(-0.0628), about 0.939.
        const double T = std::exp(-FOUR_PI * 0.4 / wl * 0.01);
        EXPECT_NEAR(light->getData(3, i) / light->getData(1, i), T, 1e-12);
        in += pairs[2 * i + 1] * 1.239842 / wl;
        out += pairs[2 * i + 1] * T * 1.239842 / wl;
    }
    EXPECT_NEAR(sim.getLightTotal(3), in * 1.602176e-19, 1e-12 * in * 1.602176e-19);
    // The last line reports the power the anode takes, in percent.
    const std::wstring message = lastMessage();
    ASSERT_EQ(message.rfind(L"[LIGHT]   External light absorption in the anode A = ", 0), 0u);
    // 53 is the length of the prefix checked above, so wcstod reads the number that follows it.
    const double A = std::wcstod(message.c_str() + 53, nullptr);
    // A is the share of the incident power lost in the anode. With these pairs, in is about
    // 7.749e16 and out about 7.100e16 (in eV/cm2/s), so A is about 8.4 percent.
    EXPECT_NEAR(A, (in - out) * 100 / in, 1e-4 * A);
}

TEST_F(LightTest, SpectrumDataOutsideTheRecordIsRefused)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    // More bins than the record holds would be cut to a default size.
    std::vector<double> many;
    // Wavelengths start at 0.3 um and rise in steps of 1e-4 um, each with a flux of 1e14: 5001
    // pairs, one past the bound.
    for (int i = 0; i < 5001; ++i) {
        many.push_back(0.3 + 1e-4 * i);
        many.push_back(1e14);
    }
    EXPECT_FALSE(sim.setLightData(&device, 5001, many.data(), 0x80));
    EXPECT_EQ(lastMessage(),
              L"[ERROR]   invalid wavelength number of points (valid range: [1 ; 5000])\n");
    sigma.reset();
    // The first 5000 pairs of the same buffer are taken, exactly at the bound.
    EXPECT_TRUE(sim.setLightData(&device, 5000, many.data(), 0x80));
    EXPECT_EQ(sim.getSweepLight()->getPoints(), 5000);
    // A wavelength of 0 would divide by zero in the photon energy.
    const double zero[] = {0.0, 1e16, 0.5, 1e16};
    EXPECT_FALSE(sim.setLightData(&device, 2, zero, 0x80));
    EXPECT_FALSE(sigma.isOK());
}

TEST_F(LightTest, AM15SpectrumTotals)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    ASSERT_TRUE(sim.setLightAM15(&device));
    // AM1.5 sets light type 0x40, with one record row for each tabulated spectrum row.
    EXPECT_EQ(sim.getLightType(), 0x40);
    EXPECT_EQ(sim.getSweepLight()->getPoints(), EK_SPECTRUM_AM15_ROWS);
    EXPECT_NEAR(sim.getLightTotal(2) * scale(), EK_SPECTRUM_AM15_PHOTONS,
                1e-4 * EK_SPECTRUM_AM15_PHOTONS);
    // The bracket of 0.095 to 0.101 W/cm2 sits around the roughly 0.1 W/cm2 of the AM1.5 spectrum.
    EXPECT_GT(sim.getLightTotal(3), 0.095);
    EXPECT_LT(sim.getLightTotal(3), 0.101);
}

TEST_F(LightTest, GenerationIntegralIsTheAbsorbedFluxOnUniformAndUnevenMeshes)
{
    // k = 0.2 at 0.6 um: alpha = 4.19 /um, so a coarse step of the uneven
    // mesh (0.025 um) absorbs a tenth of the light reaching it.
    const double k = 0.2, wavelength = 0.6, d = 1.0;
    const double alpha = FOUR_PI * k / wavelength;  // 1/um
    // With alpha at 4.189 /um, the 1 um layer absorbs 1 - exp(-4.189), about 98.5 percent of the
    // light entering it.
    const double absorbedFraction = 1.0 - std::exp(-alpha * d);
    // The same device under two meshes: the uniform layer mesh and the tenfold uneven mesh file.
    for (bool uneven : {false, true}) {
        SCOPED_TRACE(uneven);
        // Each pass rebuilds the device with one absorber, so the layers of the first pass do not
        // pile up.
        device.removeAllLayers();
        absorber(d, k, "index.nk");
        ASSERT_TRUE(sim.setLightMono(&device, wavelength, 1e17, 0x10));
        if (uneven) {
            const int rows = meshTenfold(d, 0.0025);
            sim.setDevice(&device, rows);
        } else {
            // An empty name means no mesh file, so the build falls back on the layer mesh of 1000
            // points.
            sim.setMeshFilename(L"");
            build(nuParam::MESH_LAYER, 1000);
        }
        ASSERT_TRUE(sigma.isOK()) << lastMessage();
        const double F0 = sim.getLightTotal(0);
        // Starting from -1 makes the check fail if updateGoptMono leaves absorbed unwritten.
        double absorbed = -1.0;
        sim.updateGoptMono(0, wavelength, F0, &absorbed);
        // Both the reported absorption and the integral of Gop must equal the Beer-Lambert share,
        // within 1e-9 of F0, on the uniform and the uneven mesh alike.
        EXPECT_NEAR(absorbed, F0 * absorbedFraction, 1e-9 * F0);
        EXPECT_NEAR(generationIntegral(), F0 * absorbedFraction, 1e-9 * F0);
        // The flux at every point follows Beer-Lambert's law.
        const ekMaterialArrays& m = sim.getMesh().mat;
        const double L = sim.getNorm().length;
        // Every seventh point is checked; z is normalised, so multiplying by the length norm gives
        // um, the unit 1/alpha uses.
        for (int i = 0; i < sim.getPoints(); i += 7) {
            const double z = sim.getMesh().sol.z[i] * L;
            EXPECT_NEAR(m.photonFlux[i], F0 * std::exp(-alpha * z), 1e-9 * F0) << i;
        }
        // A second pass starts again from the full flux.
        sim.updateGoptMono(0, wavelength, F0, &absorbed);
        EXPECT_NEAR(generationIntegral(), F0 * absorbedFraction, 1e-9 * F0);
    }
}

TEST_F(LightTest, GenerationAcrossAnInterfaceAndThroughTheCathode)
{
    // Two absorbers: 0.3 um with k = 0.1 on 60 points, then 0.7 um with k = 0.4 on 140 points.
    absorber(0.3, 0.1, "a.nk", 60);
    absorber(0.7, 0.4, "b.nk", 140);
    ekContact* cathode = device.getCathode();
    cathode->updateThickness(0.05);
    ASSERT_TRUE(sim.setLightMono(&device, 0.5, 1e17, 0x10));
    build(nuParam::MESH_LAYER, 1000);
    ASSERT_TRUE(sigma.isOK()) << lastMessage();
    // At 0.5 um, a1 = 2.513 /um and a2 = 10.05 /um.
    const double a1 = FOUR_PI * 0.1 / 0.5, a2 = FOUR_PI * 0.4 / 0.5;
    const double F0 = sim.getLightTotal(0);
    // F0 exp(-0.754 - 7.037) = F0 exp(-7.79), so about 4.1e-4 of F0 leaves the second layer.
    const double leaving = F0 * std::exp(-a1 * 0.3 - a2 * 0.7);
    double absorbed = 0.0;
    sim.updateGoptMono(0, 0.5, F0, &absorbed);
    EXPECT_NEAR(generationIntegral(), F0 - leaving, 1e-9 * F0);
    // The layer after the interface absorbs by its own coefficient.
    const int iface = sim.getMesh().getInterfaceIndex(0);
    const ekMaterialArrays& m = sim.getMesh().mat;
    // Gop / photonFlux is the local absorption coefficient per normalised length, hence a2 times
    // the length norm. Five points on either side of the interface keep each sample inside one
    // layer.
    EXPECT_NEAR(m.Gop[iface + 5] / m.photonFlux[iface + 5], a2 * sim.getNorm().length, 1e-3 * a2);
    EXPECT_NEAR(m.Gop[iface - 5] / m.photonFlux[iface - 5], a1 * sim.getNorm().length, 1e-3 * a1);
    // Without a tabulated cathode index nothing more is absorbed...
    EXPECT_NEAR(absorbed, F0 - leaving, 1e-9 * F0);
    // ...with one, the cathode takes its share of what leaves the device.
    ASSERT_TRUE(cathode->assignSpectrum(1));
    ASSERT_TRUE(cathode->setIndexFromSpectrum(0, 0.5, 0.2));
    sim.updateGoptMono(0, 0.5, F0, &absorbed);
    // exp(-4 pi x 0.2 / 0.5 x 0.05) = exp(-0.251), so about 0.778 of what leaves the device passes
    // the cathode; absorbed then also counts the other 22 percent.
    const double throughCathode = leaving * std::exp(-FOUR_PI * 0.2 / 0.5 * 0.05);
    EXPECT_NEAR(absorbed, F0 - throughCathode, 1e-9 * F0);
}

TEST_F(LightTest, SpectrumIsNotAttenuatedByAnInitialisation)
{
    addLayer(L"Si", 2.0, 0x20, 1e16, 200);
    ASSERT_TRUE(sim.setLightAM15(&device));
    // Row 3 of the AM1.5 record is copied before any build, for comparison after two builds.
    std::vector<double> before(EK_SPECTRUM_AM15_ROWS);
    for (int r = 0; r < EK_SPECTRUM_AM15_ROWS; ++r) {
        before[r] = sim.getSweepLight()->getData(3, r);
    }
    build(nuParam::MESH_LAYER, 1000);
    ASSERT_TRUE(sigma.isOK());
    const std::vector<double> first(sim.getMesh().mat.Gop, sim.getMesh().mat.Gop + sim.getPoints());
    ASSERT_GT(first[0], 0.0);
    // A second initialisation on the same mesh gives the same generation.
    build(nuParam::MESH_LAYER, 1000);
    for (int i = 0; i < sim.getPoints(); i += 11) {
        EXPECT_DOUBLE_EQ(sim.getMesh().mat.Gop[i], first[i]) << i;
    }
    for (int r = 0; r < EK_SPECTRUM_AM15_ROWS; r += 97) {
        EXPECT_EQ(sim.getSweepLight()->getData(3, r), before[r]) << r;
    }
    // updateGoptMono belongs to monochromatic and sweep light only.
    sim.updateGoptMono(0, 0.5, 1.0, nullptr);
    EXPECT_DOUBLE_EQ(sim.getMesh().mat.Gop[0], first[0]);
}

}  // namespace
