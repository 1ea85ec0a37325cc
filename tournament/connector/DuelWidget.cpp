/*
 * Shows both duel scores in a bar at the top of the screen and builds that bar as a default
 * resource. The player's score is written at once, while the opponent's either jumps to a value or
 * is counted up to it by a routine. Both opponent paths go through opponentScore, so a new
 * animation begins from whatever is on display. The UI references may be absent, and each setter
 * tests its own before use.
 */
#include "tournament/connector/DuelWidget.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "tournament/connector/Match.h"

namespace Tolvyn::Tourney::Connector {

void DuelWidget::SetReplayData(const Match& matchData, float yPos) {
    if (container) {
        const engine::Vector2 p = container->anchoredPosition();
        // Positive y points up, so the offset is negated: a yPos of 40 puts the bar 40 units below
        // its top anchor. The x position is kept.
        container->setAnchoredPosition({p.x, -yPos});
    }
    if (playerName) playerName->setText(matchData.UserName);
    if (playerProfile) playerProfile->setSprite(matchData.UserAvatarSprite);
    if (playerScoreText) playerScoreText->setText("0");
    if (opponentName) opponentName->setText(matchData.OpponentName);
    if (opponentProfile) opponentProfile->setSprite(matchData.OpponentAvatarSprite);
    showOpponentScore();
}

void DuelWidget::SetPlayerScore(long long score) {
    if (playerScoreText) playerScoreText->setText(std::to_string(score));
}

void DuelWidget::SetOpponentScore(int score) {
    opponentScore = score;
    showOpponentScore();
}

void DuelWidget::showOpponentScore() {
    if (opponentScoreText) opponentScoreText->setText(std::to_string(opponentScore));
}

void DuelWidget::SetNextScore(float gap, int targetScore) {
    // The routine works on these two members, so they are set before it starts. An animation still
    // running is stopped first, as two of them would advance the same interval and overwrite each
    // other's score.
    interval = 0;
    targetInterval = gap;
    if (scoreAnim_) StopCoroutine(scoreAnim_);
    scoreAnim_ = StartCoroutine(ScoreAnim(targetScore));
}

engine::Routine DuelWidget::ScoreAnim(int target) {
    // Fixed for the whole animation, so the count is linear although opponentScore changes on
    // every frame.
    const int start = opponentScore;
    _lerpValue = 0;
    // Frame times summed in floats fall a hair short of the gap they add up to; within this
    // the animation counts as done, so the target shows on the frame the gap ends.
    constexpr float kSlack = 1e-4f;
    // Entered only while the gap is greater than the elapsed time, which also keeps the division
    // below away from a zero gap.
    while (interval < targetInterval) {
        interval += engine::Time::deltaTime();
        if (interval >= targetInterval - kSlack) interval = targetInterval;
        _lerpValue = interval / targetInterval;
        // From 100 to 200 over 0.5 seconds with frames of 0.1, the first step has a ratio of 0.2
        // and shows 120, the next 140, and the fifth reaches 200. The difference is taken in
        // double, so two distant int scores cannot overflow it.
        const double v = start + std::clamp(_lerpValue, 0.0f, 1.0f) * (static_cast<double>(target) - start);
        opponentScore = static_cast<int>(v);  // truncated toward zero
        showOpponentScore();
        // Leaves without waiting another frame, so the handle is cleared on the same frame that
        // shows the target.
        if (interval >= targetInterval) break;
        co_await engine::NextFrame{};
    }
    // Tells SetNextScore that there is no running animation left to stop.
    scoreAnim_ = {};
}

void DuelWidget::GameOver() {
    if (gameOverText) gameOverText->SetActive(true);
}

namespace {
engine::Text* label(engine::GameObject* parent, const std::string& name, const std::string& text,
                    const engine::Vector2& pos, int size) {
    engine::GameObject* go = engine::UI::CreateObject(name, engine::UI::RectOf(parent));
    auto* rt = engine::UI::RectOf(go);
    rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->setAnchoredPosition(pos);
    rt->setSizeDelta({220, 40});
    auto* t = go->AddComponent<engine::Text>();
    t->setText(text);
    t->setFontSize(size);
    t->setAlignment(engine::TextAnchor::MiddleCenter);
    return t;
}

// Builds one half of the bar and hands its name, picture and score back through the reference
// parameters, so the same layout serves both players and only x differs.
engine::GameObject* buildSide(engine::GameObject* bar, const std::string& name, float x,
                              engine::Text*& nameText, engine::Image*& picture, engine::Text*& score) {
    engine::GameObject* side = engine::UI::CreateObject(name, engine::UI::RectOf(bar));
    auto* rt = engine::UI::RectOf(side);
    rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->setAnchoredPosition({x, 0});
    rt->setSizeDelta({300, 110});
    engine::GameObject* pic = engine::UI::CreateObject("Profile", rt);
    auto* prt = engine::UI::RectOf(pic);
    prt->setAnchoredPosition({-110, 0});
    prt->setSizeDelta({80, 80});
    picture = pic->AddComponent<engine::Image>();
    nameText = label(side, "Name", "", {40, 22}, 24);
    score = label(side, "Score", "0", {40, -22}, 32);
    return side;
}
}  // namespace

void DuelWidget::RegisterDefaultResource() {
    // A resource already available under this name wins, which lets a custom widget replace the
    // default and makes repeated calls harmless.
    if (engine::Resources::Load(kResource)) return;
    engine::Resources::RegisterPrefab(kResource, [](engine::Transform* parent) {
        engine::GameObject* root = engine::UI::CreateCanvas("DuelWidget", 20);
        if (parent) root->transform()->SetParent(parent, false);
        engine::GameObject* bar = engine::UI::CreateObject("Container", engine::UI::RectOf(root));
        auto* barRt = engine::UI::RectOf(bar);
        // Anchor and pivot both sit at the top centre, so the anchored y is the distance from the
        // top edge that SetReplayData relies on.
        barRt->setAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        barRt->setPivot({0.5f, 1.0f});
        barRt->setSizeDelta({720, 120});
        auto* bg = bar->AddComponent<engine::Image>();
        bg->setColor(engine::Color{0.05f, 0.07f, 0.12f, 0.8f});
        auto* w = root->AddComponent<DuelWidget>();
        w->container = barRt;
        // Plain pointers receive the parts from buildSide and are then copied into the widget's
        // own fields, which its setters use.
        engine::Text *pn = nullptr, *ps = nullptr, *on = nullptr, *os = nullptr;
        engine::Image *pp = nullptr, *op = nullptr;
        w->playerUI = buildSide(bar, "Player", -180, pn, pp, ps);
        w->opponentUI = buildSide(bar, "Opponent", 180, on, op, os);
        w->playerName = pn;
        w->playerProfile = pp;
        w->playerScoreText = ps;
        w->opponentName = on;
        w->opponentProfile = op;
        w->opponentScoreText = os;
        engine::Text* over = label(bar, "GameOver", "DUEL OVER", {0, -90}, 28);
        // Starts hidden; GameOver() switches on this same object through gameOverText.
        over->gameObject()->SetActive(false);
        w->gameOverText = over->gameObject();
        return root;
    });
}

}  // namespace Tolvyn::Tourney::Connector
