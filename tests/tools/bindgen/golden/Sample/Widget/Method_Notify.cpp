// Takes its text by value and does nothing with it.
VOODOO void Sample::Widget::Func_Notify(String Message) {
}
