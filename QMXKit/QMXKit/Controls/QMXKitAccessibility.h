#pragma once
// What screen readers see of the kit's own buttons: a QMXMouseTrackingButton
// (flat, multi-state) and a ClickableTextField are push buttons with a press
// action that does what a click does. A field's shown text is its
// description, so its name ("Journal", "Word Count") comes with the value.
//
// Main thread only.

namespace QMXKitAccessibility {

// Once per application; every kit button's constructor calls it.
void install();

} // namespace QMXKitAccessibility
