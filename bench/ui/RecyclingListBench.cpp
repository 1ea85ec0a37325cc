// Cost of the recycling list over 10,000 rows: a scroll step that brings in one or two rows
// (against moving the content alone, the engine's layout sync), a jump that re-fills the whole
// pool, and a whole frame of a list scrolled every frame. The number of row objects is reported:
// it stays the pool's, whatever the number of rows.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "ui/toolkit/RecyclingListView.h"

using namespace engine;
using Tolvyn::UI::RecyclingListView;
using Tolvyn::UI::RecyclingListViewItem;

namespace {

constexpr int kRows = 10000;

struct Row : RecyclingListViewItem {
    Text* label = nullptr;
};

// A portrait list of 96-unit rows (a leaderboard) in a 1080 x 1600 viewport, filled with text.
struct Rig {
    Engine engine;
    RectTransform* content = nullptr;
    RecyclingListView* list = nullptr;
    float pitch = 0;

    Rig() {
        Screen::SetSize(1080, 1920);
        RectTransform* canvas = UI::CreateCanvas("Canvas")->GetComponent<RectTransform>();
        RectTransform* view = UI::CreateObject("Scroll View", canvas)->GetComponent<RectTransform>();
        view->setPivot({0, 1});
        view->setSizeDelta({1080, 1600});
        auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->setMovementType(ScrollRect::MovementType::Unrestricted);
        scroll->setHorizontal(false);
        content = UI::CreateObject("Content", view)->GetComponent<RectTransform>();
        content->setAnchors({0, 1}, {1, 1});
        content->setPivot({0, 1});
        content->setSizeDelta({0, 0});
        scroll->setContent(content);
        list = view->gameObject()->AddComponent<RecyclingListView>();
        list->itemBuilder = [](Transform* parent) {
            GameObject* go = UI::CreateObject("LBItem", parent);
            auto* rt = go->GetComponent<RectTransform>();
            rt->setAnchors({0, 1}, {0, 1});
            rt->setPivot({0, 1});
            rt->setSizeDelta({1080, 96});
            Row* row = go->AddComponent<Row>();
            row->label = UI::CreateObject("Score", rt)->AddComponent<Text>();
            return go;
        };
        list->itemHeight = 96;
        list->ItemCallback = [](RecyclingListViewItem* item, int r) {
            static_cast<Row*>(item)->label->setText(std::to_string(r * 10));
        };
        list->RowCount(kRows);
        pitch = list->RowHeight();
    }
    void moveTo(float offset) { content->setAnchoredPosition({0, offset}); }
    float end() const { return pitch * (kRows - 20); }
};

void report(benchmark::State& state, const Rig& rig) {
    state.counters["pool"] = rig.list->PoolLength();
    state.counters["row_objects"] = rig.content->transform()->childCount();
}

// One scroll step of 1.5 rows: one or two rows re-filled.
void BM_ListScrollStep(benchmark::State& state) {
    Rig rig;
    float offset = 0;
    for (auto _ : state) {
        offset += 1.5f * rig.pitch;
        if (offset > rig.end()) offset = 0;
        rig.moveTo(offset);
        rig.list->ReorganiseContent(false);
    }
    state.SetItemsProcessed(state.iterations());
    report(state, rig);
}
BENCHMARK(BM_ListScrollStep);

// The yardstick: moving the content alone (the layout sync of the engine), no re-organise.
void BM_ContentMoveOnly(benchmark::State& state) {
    Rig rig;
    float offset = 0;
    for (auto _ : state) {
        offset += 1.5f * rig.pitch;
        if (offset > rig.end()) offset = 0;
        rig.moveTo(offset);
    }
    state.SetItemsProcessed(state.iterations());
    report(state, rig);
}
BENCHMARK(BM_ContentMoveOnly);

// A jump far down the list: every pooled row re-filled.
void BM_ListJump(benchmark::State& state) {
    Rig rig;
    float offset = 0;
    for (auto _ : state) {
        offset += 997 * rig.pitch;
        if (offset > rig.end()) offset -= rig.end();
        rig.moveTo(offset);
        rig.list->ReorganiseContent(false);
    }
    state.SetItemsProcessed(state.iterations());
    report(state, rig);
}
BENCHMARK(BM_ListJump);

// A whole frame (scroll report, re-organise, layout) while the list scrolls by 1.5 rows a frame.
void BM_ListScrollFrame(benchmark::State& state) {
    Rig rig;
    float offset = 0;
    for (auto _ : state) {
        offset += 1.5f * rig.pitch;
        if (offset > rig.end()) offset = 0;
        rig.moveTo(offset);
        rig.engine.Frame(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations());
    report(state, rig);
}
BENCHMARK(BM_ListScrollFrame);

}  // namespace

BENCHMARK_MAIN();
