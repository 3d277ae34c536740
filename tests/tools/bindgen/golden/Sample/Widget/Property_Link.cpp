// The getter returns a default-constructed Widget; the setter ignores its argument.
VOODOO Sample::Widget Sample::Widget::Get_Link() {
    return Sample::Widget();
}

VOODOO void Sample::Widget::Set_Link(Sample::Widget const& value) {
}

