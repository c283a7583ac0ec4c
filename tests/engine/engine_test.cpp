/*
 * Drives the engine's C interface end to end against the fixture app library. makeEngine points a
 * project at the fixture data folder, a view controller loads the library and hands its entry a
 * view, and the tests read back what the entry stored as properties of that view. The entry runs
 * later from the event loop, so each test sets things up synchronously and then polls with
 * test::waitUntil. Once a controller exists, the tests destroy the controller and never the
 * engine; only tests without a controller destroy the engine.
 */
#include "platform/plugin_registry.h"
#include "support/test_support.h"
#include "trovaleza_engine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace trovaleza;

namespace {

// Empty type used only as a registry key, so that registering it makes its name show up in the
// entry's pluginNames.
struct Marker {};

// The argv pointers are borrowed from `arguments` for the create call only. An empty vector gives
// argc 0, and its data() may be null.
TrovalezaEngineRef
makeEngine(const std::vector<const char*>& arguments,
           const QByteArray& library = QByteArrayLiteral(TROVALEZA_FIXTURE_DATA_DIR "/app.so")) {
    TrovalezaEngineProject project{};
    project.struct_size = sizeof(project);
    project.assets_path = TROVALEZA_FIXTURE_DATA_DIR "/app_assets";
    project.app_library_path = library.constData();
    project.entry_argc = int(arguments.size());
    project.entry_argv = arguments.data();
    return trovaleza_engine_create(&project);
}

// The view's native window is the QWidget the entry receives, so it is where the fixture's
// properties are read.
QWidget* viewWidget(TrovalezaViewControllerRef controller) {
    return static_cast<QWidget*>(
        trovaleza_view_get_native_window(trovaleza_view_controller_get_view(controller)));
}

// Next-frame callback: the user data is the int to increment, so each call adds one to the test's
// count.
void frameCounter(void* count) {
    ++*static_cast<int*>(count);
}

} // namespace

TEST(Engine, EntryRunsFromTheEventLoopWithCopiedArgumentsAndWhatWasRegisteredBefore) {
    std::string first = "Caderno de cordel.crd";
    std::vector<const char*> arguments = {first.c_str(), "--x"};
    TrovalezaEngineRef engine = makeEngine(arguments);
    ASSERT_NE(engine, nullptr);
    // The engine keeps its own copies of the texts.
    first.assign(first.size(), '?');

    TrovalezaViewControllerRef controller = trovaleza_view_controller_create(640, 480, engine);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(trovaleza_view_controller_get_engine(controller), engine);
    QWidget* view = viewWidget(controller);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(640, 480));

    // Plug-ins register after the view exists and before the entry runs.
    TrovalezaPluginRegistrarRef registrar =
        trovaleza_engine_get_registrar(engine, "trovaleza/marker");
    EXPECT_STREQ(trovaleza_registrar_get_name(registrar), "trovaleza/marker");
    EXPECT_EQ(trovaleza_engine_get_registrar(engine, "trovaleza/marker"), registrar);
    EXPECT_EQ(trovaleza_registrar_get_view(registrar),
              trovaleza_view_controller_get_view(controller));
    static_cast<PluginRegistry*>(trovaleza_registrar_get_registry(registrar))
        ->add<Marker>(QStringLiteral("trovaleza/marker"), std::make_shared<Marker>());
    // Creating the controller does not call the entry synchronously, so the property is still
    // unset rather than 0.
    EXPECT_FALSE(view->property("entryCalls").isValid());

    // Spins the event loop until the entry has run exactly once.
    ASSERT_TRUE(test::waitUntil([&] { return view->property("entryCalls").toInt() == 1; }));
    // The original text is still there, even though `first` was overwritten with '?' after create.
    EXPECT_EQ(view->property("entryArguments").toStringList(),
              QStringList({QStringLiteral("Caderno de cordel.crd"), QStringLiteral("--x")}));
    // Only the marker appears, because it was registered before the entry ran.
    EXPECT_EQ(view->property("pluginNames").toStringList(),
              QStringList{QStringLiteral("trovaleza/marker")});
    trovaleza_view_controller_destroy(controller);
}

TEST(Engine, NextFrameComesOnceAfterTheAppPutItsContentIntoTheView) {
    TrovalezaEngineRef engine = makeEngine({});
    TrovalezaViewControllerRef controller = trovaleza_view_controller_create(320, 200, engine);
    ASSERT_NE(controller, nullptr);
    int frames = 0;
    trovaleza_engine_set_next_frame_callback(engine, &frameCounter, &frames);
    trovaleza_view_controller_force_redraw(controller);
    // No content before the entry ran, so no frame yet.
    EXPECT_EQ(frames, 0);
    QWidget* view = viewWidget(controller);
    // The frame arrives only after the entry has put its QLabel into the view.
    ASSERT_TRUE(test::waitUntil([&] { return frames == 1; }));
    EXPECT_EQ(view->property("entryCalls").toInt(), 1);
    EXPECT_NE(view->findChild<QLabel*>(), nullptr);

    // Once per setting: a later redraw without a new callback calls nobody.
    trovaleza_view_controller_force_redraw(controller);
    // Two passes give a queued redraw the chance to be delivered before the count is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, 1);
    // With content in place a new callback gets the next frame.
    trovaleza_engine_set_next_frame_callback(engine, &frameCounter, &frames);
    trovaleza_view_controller_force_redraw(controller);
    ASSERT_TRUE(test::waitUntil([&] { return frames == 2; }));
    trovaleza_view_controller_destroy(controller);
}

TEST(Engine, AMissingAppLibraryFailsTheControllerAndSaysSo) {
    TrovalezaEngineRef engine = makeEngine({}, QByteArrayLiteral("/nonexistent/app.so"));
    ASSERT_NE(engine, nullptr);
    testing::internal::CaptureStderr();
    // The library path does not exist, so creation returns null and reports the failure on stderr.
    EXPECT_EQ(trovaleza_view_controller_create(100, 100, engine), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to create view controller."),
              std::string::npos);
    // The controller took over the engine and destroyed it: nothing is left to destroy.

    TrovalezaEngineProject broken{};
    broken.struct_size = sizeof(broken);
    // struct_size alone is not enough: without paths the project is rejected.
    EXPECT_EQ(trovaleza_engine_create(&broken), nullptr);
    EXPECT_EQ(trovaleza_engine_create(nullptr), nullptr);
}

TEST(Engine, AnEngineWithoutControllerCanBeDestroyed) {
    TrovalezaEngineRef engine = makeEngine({});
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(trovaleza_engine_destroy(engine));
    // Destroying null reports false rather than crashing.
    EXPECT_FALSE(trovaleza_engine_destroy(nullptr));
}

namespace {
// Answers through the message's response handle with "eco:" prefixed to the request bytes, so
// "verso" becomes "eco:verso".
void echo(TrovalezaMessengerRef messenger, const TrovalezaMessage* message, void*) {
    std::string answer = "eco:" + std::string(reinterpret_cast<const char*>(message->message),
                                              message->message_size);
    trovaleza_messenger_send_response(messenger, message->response,
                                      reinterpret_cast<const uint8_t*>(answer.data()),
                                      answer.size());
}

// A null reply becomes "<nada>", so a missing handler can be told apart from an empty answer.
void keepReply(const uint8_t* reply, size_t size, void* into) {
    *static_cast<std::string*>(into) =
        reply ? std::string(reinterpret_cast<const char*>(reply), size) : std::string("<nada>");
}
} // namespace

TEST(Engine, MessengerAnswersOnItsChannelsAndOutlivesItsEngineWhileReferenced) {
    TrovalezaEngineRef engine = makeEngine({});
    TrovalezaMessengerRef messenger = trovaleza_engine_get_messenger(engine);
    trovaleza_messenger_set_callback(messenger, "canal", &echo, nullptr);
    const std::string text = "verso";
    std::string reply;
    EXPECT_TRUE(trovaleza_messenger_send_with_reply(messenger, "canal",
                                                    reinterpret_cast<const uint8_t*>(text.data()),
                                                    text.size(), &keepReply, &reply));
    // The reply is already in place when send_with_reply returns, with no event loop run in
    // between.
    EXPECT_EQ(reply, "eco:verso");
    EXPECT_TRUE(
        trovaleza_messenger_send_with_reply(messenger, "outro", nullptr, 0, &keepReply, &reply));
    EXPECT_EQ(reply, "<nada>");

    // The extra reference keeps the messenger alive past its engine; it then reports itself
    // unavailable and refuses sends until this reference is released.
    trovaleza_messenger_add_ref(messenger);
    EXPECT_TRUE(trovaleza_engine_destroy(engine));
    EXPECT_FALSE(trovaleza_messenger_is_available(messenger));
    EXPECT_FALSE(trovaleza_messenger_send(messenger, "canal", nullptr, 0));
    trovaleza_messenger_release(messenger);
}
