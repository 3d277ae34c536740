// Takes nothing, returns nothing and leaves the widget unchanged.
VOODOO void Sample::Widget::Func_Update() {
}
