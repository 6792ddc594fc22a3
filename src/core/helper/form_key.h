#pragma once

#include <functional>

// The handle through which a state holder asks its form to validate. The form binds its check
// while it is on screen and unbinds when it goes; with nothing bound there is nothing to check.
class FormKey {
public:
    void bind(std::function<bool()> validate) { m_validate = std::move(validate); }
    void unbind() { m_validate = nullptr; }

    // Runs the form's validators (which show their messages); true when every field is valid.
    bool validate() const { return m_validate ? m_validate() : true; }

private:
    std::function<bool()> m_validate;
};
