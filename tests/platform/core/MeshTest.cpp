// Mesh data made on first use by a generator.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/geometry/Mesh.h"

namespace {

using engine::Mesh;
using engine::Vector3;

/// A mesh whose single triangle is made on first use; `runs` counts the generator's calls.
std::shared_ptr<Mesh> lazyTriangle(int& runs) {
    auto mesh = std::make_shared<Mesh>("lazy");
    mesh->setGenerator([&runs](Mesh& m) {
        ++runs;
        m.setVertices({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}});
        m.setTriangles({0, 2, 1});
        m.RecalculateNormals();
    });
    return mesh;
}

TEST(LazyMesh, EveryKindOfReadMakesTheDataOnceAndAsIfItWereEager) {
    // Each reader on its own mesh: the first read makes the same data a filled mesh holds.
    const std::vector<std::pair<const char*, std::function<void(const Mesh&)>>> readers = {
        {"vertices", [](const Mesh& m) { EXPECT_EQ(m.vertices().size(), 3u); }},
        {"normals", [](const Mesh& m) { EXPECT_NEAR(m.normals().at(0).y, 1.0f, 1e-6f); }},
        {"triangles", [](const Mesh& m) { EXPECT_EQ(m.triangles().size(), 3u); }},
        {"counts", [](const Mesh& m) { EXPECT_EQ(m.vertexCount() * 10 + m.triangleCount(), 31); }},
        {"bounds", [](const Mesh& m) { EXPECT_NEAR(m.bounds().max().x, 2.0f, 1e-6f); }},
        {"version", [](const Mesh& m) { EXPECT_GT(m.version(), 1u); }},
    };
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        int runs = 0;
        auto mesh = lazyTriangle(runs);
        EXPECT_TRUE(mesh->pending());
        EXPECT_EQ(runs, 0);
        read(*mesh);
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(mesh->pending());
        read(*mesh);
        EXPECT_EQ(mesh->vertexCount(), 3);
        EXPECT_EQ(runs, 1);
    }
}

TEST(LazyMesh, ChangesApplyOnTopOfTheMadeDataAndClearDropsIt) {
    int runs = 0;
    auto mesh = lazyTriangle(runs);
    mesh->setNormals({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});  // the generator runs first, then the change
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(mesh->triangleCount(), 1);
    EXPECT_NEAR(mesh->normals()[0].x, 1.0f, 1e-6f);

    int dropped = 0;
    auto cleared = lazyTriangle(dropped);
    cleared->Clear();
    EXPECT_FALSE(cleared->pending());
    EXPECT_EQ(cleared->vertexCount(), 0);
    EXPECT_EQ(dropped, 0);

    // A new generator replaces data already there, and users caching by version see the change.
    int again = 0;
    const uint64_t before = mesh->version();
    mesh->setGenerator([&again](Mesh& m) {
        ++again;
        m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    });
    EXPECT_GT(mesh->version(), before);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(mesh->vertexCount(), 4);
    EXPECT_EQ(mesh->triangleCount(), 0);
}

}  // namespace
