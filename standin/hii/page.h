// A form on the screen: title, banners, the scrolling list, the help and the keys.
#pragma once

#include "standin/hii/form_set.h"
#include "standin/hii/screen.h"
#include "standin/hii/translator.h"

namespace standin::hii {

// Where the user is in a form. It outlasts changes to the form.
struct PLACE {
    EFI_FORM_ID Form;
    EFI_QUESTION_ID Question;
    size_t Current; // these two are indices of statements
    size_t Top;
};

// Made anew for each key, since any key may change the form.
class Page {
public:
    Page(Screen& screen, const Translator& texts, const FORM_SET& formSet, const FORM& form,
         PLACE& place);

    // The highlighted question; null when the form has none to offer.
    const STATEMENT* Current() const;

    void Draw() const;
    void DrawNotice(WideView text) const;
    void Move(EFI_INPUT_KEY key);

private:
    struct ROW {
        WideView Prompt;
        WideString Answer;
        AREA PromptArea;
        AREA AnswerArea;
        size_t Height;
    };

    bool IsSelectable(size_t index) const;
    std::optional<size_t> NextSelectable(size_t from) const;
    std::optional<size_t> PreviousSelectable(size_t before) const;
    void Select(std::optional<size_t> index);
    void FindPlace();
    void MoveByPage(bool down);

    ROW LayOut(size_t index, size_t row = 0) const;
    size_t FirstThatFitsWith(size_t last) const;
    void Scroll();

    void DrawFrame() const;
    void DrawBanners() const;
    void DrawList() const;
    void DrawRow(size_t index, const ROW& row) const;

    Screen& screen_;
    const Translator& texts_;
    const FORM_SET& formSet_;
    const FORM& form_;
    const std::span<const STATEMENT> statements_;
    PLACE& place_;
    AREA list_;
};

} // namespace standin::hii
