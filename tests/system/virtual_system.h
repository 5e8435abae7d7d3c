// A fixture that puts the virtual system driver in place and records every emitted event.
#pragma once

#include <gtest/gtest.h>
#include <vector>

#include "system/event.h"
#include "system/hooks.h"
#include "system/message_translation.h"
#include "system/virtual_system_driver.h"

namespace tandrel::test {

class VirtualSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_shared<TVirtualSystemDriver>();
        setSystemDriver(driver);
        driver->addWindow(window, 640, 480);
        refreshModifierFlags(); // no key of an earlier test's driver stays held
        recorded().clear();
        addHook(emitEventHook(), record, nullptr, 1000);
    }
    void TearDown() override { removeHook(emitEventHook(), record); }

    // The events emitted so far, as text.
    static std::vector<String>& recorded() {
        static std::vector<String> events;
        return events;
    }

    Ref<TVirtualSystemDriver> driver;
    TWindowHandle window = reinterpret_cast<TWindowHandle>(0x1000);

private:
    static Ref<Object> record(int32_t, const Ref<Object>& data, const Ref<Object>&) {
        if (auto* event = dynamic_cast<TEvent*>(data.get())) recorded().push_back(event->toText());
        return data;
    }
};

} // namespace tandrel::test
