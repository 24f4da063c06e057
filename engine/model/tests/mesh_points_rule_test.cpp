// The per-layer mesh's raise of a coarse layer's count, against counts
// worked by hand from the rule: the layer with the largest step
// (thickness / points) is raised when that step is above a fifth of the
// thinnest layer, by the ratio of the two rounded up and at least 5, to at
// most 5000; after the raise its step is within the bound unless the most
// was reached.
#include <cmath>
#include <vector>

#include "deviceTestSupport.h"
#include "ekMeshPointsRule.h"
#include "nucore.h"

namespace {

struct RuleCase {
    const char* name;
    std::vector<std::pair<double, int>> layers;  // thickness (um), points
    int raised;                                  // 0-based layer, -1 for none
    int used;
};

class MeshPointsRuleTest : public DeviceTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(MeshPointsRuleTest, RaisesTheCoarsestLayerAsWorkedByHand)
{
    const RuleCase& c = GetParam();
    for (const auto& [thickness, points] : c.layers) {
        ekLayer* layer = device->addLayer(L"Si", L"LayerX", 0x10);
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->updateMain(thickness, 0, 0, 0, 0));
        layer->updateMesh(points);
        ASSERT_EQ(layer->getMeshPoints(), points);
    }
    const ekMeshPointsRaise asked = ek_meshPointsRaise(device.get());
    EXPECT_EQ(asked.layer, c.raised);
    EXPECT_EQ(device->getLayer(0)->getMeshPoints(), c.layers[0].second) << "asking changes nothing";
    const ekMeshPointsRaise done = ek_applyMeshPointsRule(device.get());
    ASSERT_EQ(done.layer, c.raised);
    if (c.raised < 0) {
        return;
    }
    EXPECT_EQ(done.given, c.layers[c.raised].second);
    EXPECT_EQ(done.used, c.used);
    EXPECT_EQ(device->getLayer(c.raised)->getMeshPoints(), c.used);
    double thinnest = c.layers[0].first;
    for (const auto& layer : c.layers) {
        thinnest = std::min(thinnest, layer.first);
    }
    const double step = c.layers[c.raised].first / c.used;
    EXPECT_TRUE(step <= thinnest / 5 || c.used == 5000) << step;
    // The reason names the step and the thinnest layer.
    const std::wstring why = ek_meshPointsReason(done);
    EXPECT_NE(why.find(nu_numberText(done.step) + L" um"), std::wstring::npos);
    EXPECT_NE(why.find(nu_numberText(thinnest) + L" um"), std::wstring::npos);
}

const RuleCase CASES[] = {
    // 1 um / 20 = 0.05 um against 0.02 um: 2.5, at least 5: 100.
    {"LeastFactorOfFive", {{0.1, 20}, {1.0, 20}}, 1, 100},
    // 3.16 / 20 = 0.158 um, 7.9 times 0.02 um: rounded up to 8, 160.
    {"FactorRoundedUp", {{0.1, 20}, {3.16, 20}}, 1, 160},
    // 10 / 20 = 0.5 um, 25 times 0.02 um: 500.
    {"FactorOfTwentyFive", {{0.1, 20}, {10.0, 20}}, 1, 500},
    // 100 / 100 = 1 um, 500 times 0.002 um: 50000, kept at 5000.
    {"KeptAtTheMost", {{0.01, 100}, {100.0, 100}}, 1, 5000},
    // The first layer is the coarse one: 5 / 10 = 0.5 um against 0.04 um.
    {"FirstLayerCoarse", {{5.0, 10}, {0.2, 100}, {0.5, 100}}, 0, 130},
    // Steps of 0.01 um against a fifth of 1 um: nothing to do.
    {"FineEnough", {{1.0, 100}, {1.0, 100}}, -1, 0},
    // One layer: its step is a hundredth of itself.
    {"OneLayer", {{3.0, 100}}, -1, 0},
    // Already at the most and still coarse: nothing changes, nothing said.
    {"AtTheMostAlready", {{0.001, 100}, {100.0, 5000}}, -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Stacks, MeshPointsRuleTest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<RuleCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
