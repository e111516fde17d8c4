// The sample form set, with a driver that does what the test tells it.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "tests/apps/sample_form/sample_driver.h"
#include "tests/support/forms/hii_firmware.h"

class ScriptedDriver final : public sample::SampleDriver {
public:
    using SampleDriver::FetchAnswers, SampleDriver::PushAnswers;

    std::function<EFI_STATUS(const FORM_EVENT&)> WhenAsked = [](auto&) { return EFI_UNSUPPORTED; };
    std::function<EFI_STATUS(sample::ANSWERS&, WideView)> WhenSaving = [](auto&, auto) {
        return EFI_SUCCESS;
    };

    // Asks this of the browser whenever the question has changed.
    void RequestOn(EFI_QUESTION_ID question, EFI_BROWSER_ACTION_REQUEST request)
    {
        WhenAsked = [=](const FORM_EVENT& event) {
            if (event.Action == EFI_BROWSER_ACTION_CHANGED && event.Question == question)
                event.Request = request;
            return EFI_SUCCESS;
        };
    }

private:
    EFI_STATUS OnQuestion(const FORM_EVENT& event) override { return WhenAsked(event); }

    EFI_STATUS Save(sample::ANSWERS& answers, const CONFIG_ROUTE& route) override
    {
        TRY(WhenSaving(answers, route.Configuration));
        return SampleDriver::Save(answers, route);
    }
};

class HiiTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(driver.Publish({.VendorGuid = sample::gFormSetGuid}), EFI_SUCCESS);
    }

    HiiFirmware firmware;
    ScriptedDriver driver;
};
