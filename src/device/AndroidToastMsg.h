#pragma once
// Short system toasts for the player: a server's refusal or an error text.
// Shown only where the host behaves as Android and has an activity; anywhere
// else a request does nothing and reports nothing. Called on the main thread;
// the toast is made on the host's UI thread with the text as it was when
// asked. Requests are neither queued nor merged: two requests, two toasts.

#include <string_view>

class AndroidToastMsg {
public:
    // Shows `message` (empty text too) as a short toast.
    static void ShowAndroidToastMessage(std::string_view message);
    // Shows "something went wrong" as a short toast.
    static void ShowAndroidDefaltMessage();
};
