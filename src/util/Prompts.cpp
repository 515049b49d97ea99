/*
 * Keeps the one Prompts service in a function-local static. It is created on first use from a
 * replaceable default factory, which starts as the windowless service.
 */
#include "util/Prompts.h"

#include <cstdio>

namespace {
std::unique_ptr<Prompts> makeNoWindowPrompts() { return std::make_unique<NoWindowPrompts>(); }

// Returns a reference to the stored function pointer, so installDefaultPrompts can change which
// factory setPrompts(nullptr) goes back to.
std::unique_ptr<Prompts> (*&defaultFactory())() {
    static std::unique_ptr<Prompts> (*factory)() = makeNoWindowPrompts;
    return factory;
}

std::unique_ptr<Prompts>& current() {
    static std::unique_ptr<Prompts> instance = defaultFactory()();
    return instance;
}
}  // namespace

Prompts& prompts() { return *current(); }

void setPrompts(std::unique_ptr<Prompts> replacement) {
    current() = replacement ? std::move(replacement) : defaultFactory()();
}

void installDefaultPrompts(std::unique_ptr<Prompts> (*factory)()) {
    defaultFactory() = factory ? factory : makeNoWindowPrompts;
    // Installing a default also replaces the current service at once, dropping any service that
    // was set with setPrompts.
    current() = defaultFactory()();
}

int NoWindowPrompts::messageBox(QWidget*, const QString& text, const QString& caption, int) {
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    return mb::IDCANCEL;
}

int NoWindowPrompts::choose(QWidget*, const QString& text, const QString& caption, const QStringList&) {
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    return -1;
}
