// The image atlas design against a Python model of its steps.
