/*
 * Checks that choosing a fur pattern shifts the texture coordinates of the cat's parts by whole
 * cells of an atlas. The component keeps each part's start-up coordinates and works out every
 * pattern from them, while the static functions of UvChanger add to whatever the mesh holds now.
 * Loading the scene is enough to store the coordinates, so no frame is stepped.
 */
#include "cat/cat_parts_uv_changer.h"

#include <gtest/gtest.h>

#include <vector>

#include "cat/cat_scene.h"
#include "cat/uv_changer.h"
#include "platform/render/mesh_filter.h"

namespace pourpaw {
namespace {

using engine::Vector2;

class CatPartsUvChangerTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.LoadText(test::CatSceneJson());
        uv = w.Get<CatPartsUvChanger>("/Main");
        // The order must be that of _catPartsList in the scene, because ExpectPattern pairs
        // parts[p] with initUvList()[p].
        parts = {w.Find("/PartsBase/Head"), w.Find("/PartsBase/Tail")};
    }
    const std::vector<Vector2>& Uv(size_t part) const {
        return parts[part]->GetComponent<engine::MeshFilter>()->mesh()->uv();
    }
    void ExpectPattern(Vector2 offset) const {
        for (size_t p = 0; p < parts.size(); ++p) {
            const std::vector<Vector2>& start = uv->initUvList()[p];
            ASSERT_EQ(Uv(p).size(), start.size());
            for (size_t i = 0; i < start.size(); ++i) {
                EXPECT_FLOAT_EQ(Uv(p)[i].x, start[i].x + offset.x) << "part " << p << " vertex " << i;
                EXPECT_FLOAT_EQ(Uv(p)[i].y, start[i].y + offset.y) << "part " << p << " vertex " << i;
            }
        }
    }

    test::TestWorld w;
    CatPartsUvChanger* uv = nullptr;
    std::vector<engine::GameObject*> parts;
};

TEST_F(CatPartsUvChangerTest, StartUpCoordinatesAreStoredPerPartAndSelectPatternOnesCell) {
    ASSERT_EQ(uv->initUvList().size(), 2u);
    for (size_t p = 0; p < parts.size(); ++p) {
        EXPECT_EQ(uv->initUvList()[p].size(), Uv(p).size());
        ASSERT_FALSE(Uv(p).empty());
        // Pattern 1 is the top-left cell of 2 columns × 4 rows: u in [0, 0.5], v in [0.75, 1].
        for (Vector2 c : Uv(p)) {
            EXPECT_GE(c.x, -1e-6f);
            EXPECT_LE(c.x, 0.5f + 1e-6f);
            EXPECT_GE(c.y, 0.75f - 1e-6f);
            EXPECT_LE(c.y, 1.0f + 1e-6f);
        }
    }
}

TEST_F(CatPartsUvChangerTest, EachPatternShiftsByWholeCellsFromTheStoredCoordinates) {
    struct Case {
        int number;
        Vector2 offset;
    };
    // Pattern n from 1 to 4 sits in column (n - 1) % 2 and row (n - 1) / 2, so 4 shifts by (0.5,
    // -0.25). Giving 3 twice shows that shifts do not add up, and 0 and 5 fall back to the
    // start-up coordinates.
    const Case cases[] = {{2, {0.5f, 0}}, {3, {0, -0.25f}}, {4, {0.5f, -0.25f}}, {1, {0, 0}},
                          {3, {0, -0.25f}}, {3, {0, -0.25f}}, {0, {0, 0}},        {5, {0, 0}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.number);
        uv->ChangeUvAllParts(k.number);
        ExpectPattern(k.offset);
    }
}

TEST_F(CatPartsUvChangerTest, PatternOneRestoresTheStartUpCoordinatesExactly) {
    uv->ChangeUvAllParts(4);
    uv->ChangeUvAllParts(2);
    uv->ChangeUvAllParts(1);
    for (size_t p = 0; p < parts.size(); ++p) EXPECT_EQ(Uv(p), uv->initUvList()[p]);
}

TEST_F(CatPartsUvChangerTest, StatelessChangerAddsTheOffsetToTheCurrentCoordinates) {
    // Two calls with pattern 4 add (0.5, -0.25) twice, which gives the (1.0, -0.5) expected below.
    UvChanger::ChangeUvList(parts, 4);
    UvChanger::ChangeUvList(parts, 4);
    ExpectPattern({1.0f, -0.5f});
    UvChanger::ChangeUvTail2X4(parts[0], 7);  // no pattern: no shift
    ExpectPattern({1.0f, -0.5f});
}

TEST(CatPartsUvChangerSceneTest, APartWithoutAMeshIsNamed) {
    test::TestWorld w;
    std::string json = test::CatSceneJson();
    // "/Effects" exists in the scene but has no MeshFilter, so the path resolves and only the mesh
    // is absent.
    const std::string parts = R"(["/PartsBase/Head", "/PartsBase/Tail"])";
    json.replace(json.find(parts), parts.size(), R"(["/PartsBase/Head", "/Effects"])");
    w.LoadText(json);
    bool named = false;
    for (const std::string& e : w.log().Errors()) named = named || e.find("'Effects' has no mesh") != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace pourpaw
