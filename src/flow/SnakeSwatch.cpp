/*
 * Fills in one swatch of the choice panel, once, in Start. It reads the best length, walks the
 * snake types for this snake's unlock length and for the snake a start would give, then colours
 * the parts and sets the lock and highlight. The locked state is computed from the best and unlock
 * lengths, so both must be set before anything is drawn. Tap hands the choice to the
 * SnakeChoiceButton and then writes the message.
 */
#include "flow/SnakeSwatch.h"

#include <string>

#include "flow/SnakeChoiceButton.h"
#include "flow/TapStart.h"
#include "platform/content/TextTable.h"
#include "platform/core/Engine.h"
#include "platform/core/Template.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "services/Progress.h"
#include "snake/Snake.h"
#include "snake/SnakeTypes.h"

namespace coil {

namespace {

const MeshRenderer* RendererOf(const Transform* t) {
    return t != nullptr ? t->gameObject()->GetComponentInChildren<MeshRenderer>() : nullptr;
}

// The snake's colours as its template draws it: head, body segment, tail.
struct Look {
    Color head{1, 1, 1, 1}, body{1, 1, 1, 1}, tail{1, 1, 1, 1};
};

// Reads the colours from the template's own objects, without creating a snake. Whatever is missing
// on the way leaves the default white.
Look LookOf(TemplateRef tpl) {
    Look look;
    const Snake* snake =
        tpl != nullptr && tpl->root() != nullptr ? tpl->root()->GetComponent<Snake>() : nullptr;
    if (snake == nullptr) return look;
    if (const MeshRenderer* m = RendererOf(snake->head.get())) look.head = m->color;
    if (snake->bodyTemplate != nullptr && snake->bodyTemplate->root() != nullptr)
        if (const MeshRenderer* m = RendererOf(&snake->bodyTemplate->root()->transform()))
            look.body = m->color;
    // The body colour stands in for a tail that has no renderer.
    look.tail = look.body;
    if (const MeshRenderer* m = RendererOf(snake->tail.get())) look.tail = m->color;
    return look;
}

}  // namespace

void SnakeSwatch::Fields(FieldVisitor& v) {
    v.Field("choice", choice);
    v.Field("parts", parts);
    v.Field("lockMark", lockMark);
    v.Field("lockText", lockText);
    v.Field("highlight", highlight);
    v.Field("title", title);
    v.Field("message", message);
    v.Field("lockedAlpha", lockedAlpha, {0.0f, 1.0f});
}

void SnakeSwatch::Start() {
    const SnakeChoiceButton* c = choice.get();
    const TemplateRef snake = c != nullptr ? c->snake : nullptr;
    const TapStart* start = c != nullptr ? c->tapStart.get() : nullptr;
    best_ = Progress(engine().settings).reachedScore();

    // The first type of this snake tells what unlocks it; the last type the best length reaches
    // is the one a start gives (as the start control picks it).
    TemplateRef pick = nullptr;
    // Keeps the first entry when a snake is listed twice. With A at 0, B at 100 and A at 500, the
    // unlock length of A is 0; a best of 200 picks B, and a best of 600 picks A again. A snake not
    // in the list keeps an unlock length of 0.
    bool listed = false;
    if (start != nullptr && start->snakeTypesKeeper != nullptr)
        for (const SnakeTypeSO& type : start->snakeTypesKeeper->SnakeTypes) {
            if (type.Snake == snake && !listed) {
                listed = true;
                pointCount_ = type.pointCount;
            }
            if (best_ >= type.pointCount) pick = type.Snake;
        }
    // A snake already chosen by hand overrides the one earned by length.
    if (start != nullptr && start->forcedSnake != nullptr) pick = start->forcedSnake;

    const Look look = LookOf(snake);
    for (size_t i = 0; i < parts.size(); ++i) {
        GameObject* g = parts[i].get();
        Image* img = g != nullptr ? g->GetComponent<Image>() : nullptr;
        if (img == nullptr) continue;
        // The head test comes first, so a single part gets the head colour. With four parts, 0 is
        // the head, 1 and 2 are body and 3 is the tail.
        Color color = i == 0 ? look.head : i + 1 == parts.size() ? look.tail : look.body;
        if (locked()) color.a *= lockedAlpha;
        img->color = color;
    }
    if (GameObject* g = lockMark.get()) g->SetActive(locked());
    if (Label* l = lockText.get()) l->SetText(std::to_string(pointCount_));
    // The null test keeps a swatch without a snake from matching an empty pick.
    if (GameObject* g = highlight.get()) g->SetActive(snake != nullptr && snake == pick);
}

bool SnakeSwatch::CallOperation(std::string_view name) {
    if (name != "Tap") return false;
    Tap();
    return true;
}

// A picked snake is played whatever the best length: the lock only tells what a start alone
// would give.
void SnakeSwatch::Tap() {
    SnakeChoiceButton* c = choice.get();
    if (c == nullptr) return;
    c->ChooseSnake();
    if (Label* l = message.get(); l != nullptr && title)
        l->SetText(TextOf(engine(), "PlayingAs", {{"snake", title->text}}));
}

}  // namespace coil
