#include "standin/hii/page.h"

#include "standin/hii/answer_editor.h"

namespace standin::hii {
namespace {

constexpr size_t kMargin = 3;
constexpr size_t kPromptWidth = 42;
constexpr size_t kGap = 2;
constexpr size_t kMostBannerLines = 6;
constexpr size_t kHelpLines = 3;
constexpr size_t kRowsBelowList = kHelpLines + 3; // two rules and the keys
constexpr size_t kBannersTop = 2;                 // below the title and a blank row

size_t BannerLines(const FORM& form, const Translator& texts)
{
    size_t lines = 0;
    for (const IFR_BANNER& banner : form.Banners) {
        if (banner.LineNumber <= kMostBannerLines && !texts(banner.Title).empty())
            lines = std::max<size_t>(lines, banner.LineNumber);
    }
    return lines;
}

// The title comes first, then a blank row, and banners with a rule and another blank row.
AREA ListArea(const Screen& screen, size_t bannerLines)
{
    const size_t top = kBannersTop + (bannerLines > 0 ? bannerLines + 2 : 0);
    return {kMargin, top, screen.Columns() - 2 * kMargin, screen.Rows() - kRowsBelowList - top};
}

} // namespace

Page::Page(Screen& screen, const Translator& texts, const FORM_SET& formSet, const FORM& form,
           PLACE& place)
    : screen_(screen),
      texts_(texts),
      formSet_(formSet),
      form_(form),
      statements_(form.Statements.Span()),
      place_(place),
      list_(ListArea(screen, BannerLines(form, texts)))
{
    FindPlace();
    Scroll();
}

const STATEMENT* Page::Current() const
{
    return IsSelectable(place_.Current) ? &statements_[place_.Current] : nullptr;
}

bool Page::IsSelectable(size_t index) const
{
    return index < statements_.size() && statements_[index].Type != EFI_IFR_TYPE_OTHER &&
           formSet_.VisibilityOf(statements_[index]) == VISIBILITY::Normal;
}

std::optional<size_t> Page::NextSelectable(size_t from) const
{
    for (size_t index = from; index < statements_.size(); index++) {
        if (IsSelectable(index))
            return index;
    }
    return std::nullopt;
}

std::optional<size_t> Page::PreviousSelectable(size_t before) const
{
    for (size_t index = before; index-- > 0;) {
        if (IsSelectable(index))
            return index;
    }
    return std::nullopt;
}

void Page::Select(std::optional<size_t> index)
{
    place_.Current = index.value_or(0);
    place_.Question = index ? statements_[*index].Question.QuestionId : 0;
}

// The highlight follows its question when rows come and go, and starts over when that is gone.
void Page::FindPlace()
{
    auto isTheQuestion = [this](size_t index) {
        return IsSelectable(index) && statements_[index].Question.QuestionId == place_.Question;
    };
    if (isTheQuestion(place_.Current))
        return;
    for (size_t index = 0; place_.Question != 0 && index < statements_.size(); index++) {
        if (isTheQuestion(index))
            return Select(index);
    }
    Select(NextSelectable(0));
}

void Page::Move(EFI_INPUT_KEY key)
{
    const std::optional<size_t> next = NextSelectable(place_.Current + 1);
    const std::optional<size_t> previous = PreviousSelectable(place_.Current);
    if (key.ScanCode == SCAN_DOWN && next)
        Select(next);
    else if (key.ScanCode == SCAN_UP && previous)
        Select(previous);
    else if (key.ScanCode == SCAN_HOME || key.ScanCode == SCAN_DOWN)
        Select(NextSelectable(0));
    else if (key.ScanCode == SCAN_END || key.ScanCode == SCAN_UP)
        Select(PreviousSelectable(statements_.size()));
    else if (key.ScanCode == SCAN_PAGE_DOWN || key.ScanCode == SCAN_PAGE_UP)
        MoveByPage(key.ScanCode == SCAN_PAGE_DOWN);
}

void Page::MoveByPage(bool down)
{
    for (size_t lines = 0; lines + 1 < list_.Height; lines += LayOut(place_.Current).Height) {
        const std::optional<size_t> index =
            down ? NextSelectable(place_.Current + 1) : PreviousSelectable(place_.Current);
        if (!index)
            return;
        Select(index);
    }
}

Page::ROW Page::LayOut(size_t index, size_t row) const
{
    const STATEMENT& statement = statements_[index];
    if (formSet_.VisibilityOf(statement) == VISIBILITY::Hidden)
        return {};
    const WideView prompt = texts_(statement.Question.Header.Prompt);
    WideString answer = AnswerText(texts_, statement, formSet_.AnswerOf(statement));

    // A short answer gives way to a long prompt, and a list's entries get the wider column.
    size_t promptWidth = statement.IsList() ? kPromptWidth / 2 : kPromptWidth;
    if (answer.IsEmpty() || (statement.Kind == EFI_IFR_CHECKBOX_OP && prompt.size() > promptWidth))
        promptWidth = list_.Width - kGap - answer.Length();
    const size_t answerWidth = list_.Width - kGap - promptWidth;

    const size_t lines = std::max(CountLines(prompt, promptWidth), CountLines(answer, answerWidth));
    const size_t height = std::clamp<size_t>(lines, 1, list_.Height);
    return {prompt,
            std::move(answer),
            {list_.Column, row, promptWidth, height},
            {list_.Column + promptWidth + kGap, row, answerWidth, height},
            height};
}

size_t Page::FirstThatFitsWith(size_t last) const
{
    size_t first = last;
    for (size_t lines = LayOut(last).Height; first > 0; first--) {
        lines += LayOut(first - 1).Height;
        if (lines > list_.Height)
            break;
    }
    return first;
}

// As little as shows the highlight, but at either end also the texts beyond it.
void Page::Scroll()
{
    if (statements_.empty())
        return;
    const size_t lastTop = FirstThatFitsWith(statements_.size() - 1);
    if (!PreviousSelectable(place_.Current))
        place_.Top = 0;
    else if (!NextSelectable(place_.Current + 1))
        place_.Top = lastTop;
    place_.Top = std::clamp(std::min(place_.Top, lastTop), FirstThatFitsWith(place_.Current),
                            place_.Current);
}

void Page::Draw() const
{
    DrawFrame();
    DrawBanners();
    DrawList();
}

void Page::DrawNotice(WideView text) const
{
    screen_.PutCentered(list_.Line(list_.Height), STYLE::Heading, text);
}

void Page::DrawFrame() const
{
    const AREA title = {0, 0, screen_.Columns()};
    screen_.Fill(title, STYLE::Panel);
    screen_.PutCentered(title, STYLE::Panel,
                        texts_(texts_(form_.Title).empty() ? formSet_.Title : form_.Title));

    const size_t rule = list_.Row + list_.Height;
    const AREA lowerRule = title.Line(rule + kHelpLines + 1);
    screen_.Fill(title.Line(rule).Inset(1), STYLE::Faint, kRule);
    screen_.Fill(lowerRule.Inset(1), STYLE::Faint, kRule);
    if (const STATEMENT* current = Current())
        screen_.PutWrapped({kMargin, rule + 1, list_.Width, kHelpLines}, STYLE::Note,
                           texts_(current->Question.Header.Help));

    // On the rule, where no translation of the keys can run into it.
    screen_.PutKeys(OwnText(formSet_.Stores.IsEmpty() ? Msg::MenuKeys : Msg::FormKeys));
    if (formSet_.HasEdits())
        screen_.PutRight(lowerRule.Inset(kMargin), STYLE::Heading,
                         Concat(u" ", OwnText(Msg::Unsaved), u" "));
}

void Page::DrawBanners() const
{
    const size_t lines = BannerLines(form_, texts_);
    for (const IFR_BANNER& banner : form_.Banners) {
        if (banner.LineNumber == 0 || banner.LineNumber > lines)
            continue;
        const AREA line = {kMargin, kBannersTop - 1 + size_t{banner.LineNumber}, list_.Width};
        if (banner.Alignment == BANNER_ALIGNMENT::Left)
            screen_.Put(line, STYLE::Note, texts_(banner.Title));
        else if (banner.Alignment == BANNER_ALIGNMENT::Center)
            screen_.PutCentered(line, STYLE::Note, texts_(banner.Title));
        else
            screen_.PutRight(line, STYLE::Note, texts_(banner.Title));
    }
    if (lines > 0)
        screen_.Fill({1, kBannersTop + lines, screen_.Columns() - 2}, STYLE::Faint, kRule);
}

void Page::DrawList() const
{
    const size_t bottom = list_.Row + list_.Height;
    const size_t edge = list_.Column + list_.Width;
    if (place_.Top > 0)
        screen_.Fill({edge, list_.Row - 1, 1}, STYLE::Heading, kMoreAbove);

    size_t line = list_.Row;
    for (size_t index = place_.Top; index < statements_.size(); index++) {
        const ROW row = LayOut(index, line);
        line += row.Height;
        if (line > bottom)
            return screen_.Fill({edge, bottom, 1}, STYLE::Heading, kMoreBelow);
        if (row.Height > 0)
            DrawRow(index, row);
    }
}

void Page::DrawRow(size_t index, const ROW& row) const
{
    const STATEMENT& statement = statements_[index];
    STYLE promptStyle = statement.Kind == EFI_IFR_SUBTITLE_OP ? STYLE::Heading : STYLE::Normal;
    STYLE answerStyle = STYLE::Value;
    if (formSet_.VisibilityOf(statement) == VISIBILITY::Grayed) {
        promptStyle = answerStyle = STYLE::Faint;
    } else if (&statement == Current()) {
        promptStyle = answerStyle = STYLE::Highlight;
        screen_.Fill({1, row.PromptArea.Row, screen_.Columns() - 2, row.Height}, STYLE::Highlight);
        screen_.Fill({1, row.PromptArea.Row, 1}, STYLE::Highlight, kPointer);
    }
    screen_.PutWrapped(row.PromptArea, promptStyle, row.Prompt);
    screen_.PutWrapped(row.AnswerArea, answerStyle, row.Answer);
}

} // namespace standin::hii
