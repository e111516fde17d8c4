/*
 * Builds an ordered list question at run time and keeps the form's answers in memory. OfferOrder
 * collects the options, wraps them in a list and replaces one section of the form with it. Load
 * and Save copy the whole structure from and to Stored, so the answers last as long as the driver
 * object.
 */
#include "tests/apps/sample_form/sample_driver.h"

#include "base/format.h"
#include "base/hii/row_texts.h"

namespace sample {

EFI_STATUS SampleDriver::OfferOrder()
{
    RowTexts texts;
    texts.Begin(HiiHandle());
    IFR_OPCODE_BUFFER options;
    for (const uint64_t disk : {1, 2, 3}) {
        const EFI_STRING_ID text = TRY(texts.Add(Format(u"Disk %u", disk)));
        // The 32-bit type matches the elements of ANSWERS::Order.
        AppendIfrOneOfOption(options,
                             {.Text = text, .Type = EFI_IFR_TYPE_NUM_SIZE_32, .Value = disk});
    }
    IFR_OPCODE_BUFFER rows;
    AppendIfrOrderedList(rows,
                         {.Id = Question::Order,
                          .Prompt = Msg::Order,
                          .Store = kStoreId,
                          .Offset = offsetof(ANSWERS, Order)},
                         std::size(Stored.Order), options);
    return Rewrite(Section::Rows, rows);
}

EFI_STATUS SampleDriver::Load(ANSWERS& answers)
{
    answers = Stored;
    return EFI_SUCCESS;
}

EFI_STATUS SampleDriver::Save(ANSWERS& answers, const CONFIG_ROUTE&)
{
    Stored = answers;
    return EFI_SUCCESS;
}

} // namespace sample
