// Task Scheduler 2.0 interfaces that MinGW's <taskschd.h> does not declare:
// the trigger kinds beyond daily and time, and the e-mail and message
// actions.  Their layout (the properties in vtable order after ITrigger
// or IAction) and ids are Windows' published ones.
#pragma once

#include <windows.h>
#include <taskschd.h>

// COM objects are released, never deleted: the interfaces have no
// virtual destructor, as Windows' own declarations have none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace engine::taskschd {

// Weekly trigger: DaysOfWeek holds the chosen weekdays as a bit mask and WeeksInterval the gap in
// weeks between runs. The methods must stay in exactly this order after ITrigger's, since calls go
// through vtable slots; moving, adding or dropping one shifts every later slot and would call a
// different method on the service's object.
struct IWeeklyTrigger : ITrigger {
    virtual HRESULT STDMETHODCALLTYPE get_DaysOfWeek(short* days) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DaysOfWeek(short days) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WeeksInterval(short* weeks) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WeeksInterval(short weeks) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR delay) = 0;
};

// Monthly trigger by date: DaysOfMonth is a bit mask over the days of the month held in a long,
// MonthsOfYear a bit mask over the months held in a short, and RunOnLastDayOfMonth takes
// VARIANT_TRUE or VARIANT_FALSE rather than a C++ bool.
struct IMonthlyTrigger : ITrigger {
    virtual HRESULT STDMETHODCALLTYPE get_DaysOfMonth(long* days) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DaysOfMonth(long days) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MonthsOfYear(short* months) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MonthsOfYear(short months) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RunOnLastDayOfMonth(VARIANT_BOOL* last) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RunOnLastDayOfMonth(VARIANT_BOOL last) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR delay) = 0;
};

// Monthly trigger by weekday: WeeksOfMonth and DaysOfWeek are bit masks applied within the months
// of MonthsOfYear, and RunOnLastWeekOfMonth adds the month's last week as a VARIANT_BOOL.
struct IMonthlyDOWTrigger : ITrigger {
    virtual HRESULT STDMETHODCALLTYPE get_DaysOfWeek(short* days) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DaysOfWeek(short days) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WeeksOfMonth(short* weeks) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WeeksOfMonth(short weeks) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MonthsOfYear(short* months) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MonthsOfYear(short months) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RunOnLastWeekOfMonth(VARIANT_BOOL* last) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RunOnLastWeekOfMonth(VARIANT_BOOL last) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR delay) = 0;
};

// Delay is a duration string held in a BSTR, like every delay and random delay here; a string
// returned by a get_ call belongs to the caller, who frees it with SysFreeString, while a put_
// call leaves ownership of its argument with the caller.
struct IBootTrigger : ITrigger {
    virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
};

// UserId limits the trigger to one account's logon; its get_/put_ pair comes after Delay's and
// must stay there.
struct ILogonTrigger : ITrigger {
    virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_UserId(BSTR* user) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UserId(BSTR user) = 0;
};

// StateChange is a long naming the kind of session event that fires the trigger, and UserId limits
// it to one account's session.
struct ISessionStateChangeTrigger : ITrigger {
    virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_UserId(BSTR* user) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UserId(BSTR user) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_StateChange(long* change) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_StateChange(long change) = 0;
};

// Shows a message with a title and a body when the task runs; both are BSTRs under the same
// ownership rules as the triggers' strings.
struct IShowMessageAction : IAction {
    virtual HRESULT STDMETHODCALLTYPE get_Title(BSTR* title) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Title(BSTR title) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MessageBody(BSTR* body) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MessageBody(BSTR body) = 0;
};

// E-mail action: the addresses, subject and body are BSTRs, HeaderFields is an IDispatch-based
// collection, and Attachments is a SAFEARRAY. An interface pointer returned by get_HeaderFields
// carries a reference the caller must Release.
struct IEmailAction : IAction {
    virtual HRESULT STDMETHODCALLTYPE get_Server(BSTR* server) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Server(BSTR server) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Subject(BSTR* subject) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Subject(BSTR subject) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_To(BSTR* to) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_To(BSTR to) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cc(BSTR* cc) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Cc(BSTR cc) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bcc(BSTR* bcc) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Bcc(BSTR bcc) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ReplyTo(BSTR* replyTo) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ReplyTo(BSTR replyTo) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_From(BSTR* from) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_From(BSTR from) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HeaderFields(IDispatch** fields) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_HeaderFields(IDispatch* fields) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Body(BSTR* body) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Body(BSTR body) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Attachments(SAFEARRAY** attachments) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Attachments(SAFEARRAY* attachments) = 0;
};

// Interface ids for QueryInterface on an ITrigger or IAction object. Each must belong to the
// struct of the same name, since the pointer returned is used through that struct's vtable layout.
inline constexpr GUID kIidWeeklyTrigger = {0x5038fc98, 0x82ff, 0x436d, {0x87, 0x28, 0xa5, 0x12, 0xa5, 0x7c, 0x9d, 0xc1}};
inline constexpr GUID kIidMonthlyTrigger = {0x97c45ef1, 0x6b02, 0x4a1a, {0x9c, 0x0e, 0x1e, 0xbf, 0xba, 0x15, 0x00, 0xac}};
inline constexpr GUID kIidMonthlyDOWTrigger = {0x77d025a3, 0x90fa, 0x43aa, {0xb5, 0x2e, 0xcd, 0xa5, 0x49, 0x9b, 0x94, 0x6a}};
inline constexpr GUID kIidBootTrigger = {0x2a9c35da, 0xd357, 0x41f4, {0xbb, 0xc1, 0x20, 0x7a, 0xc1, 0xb1, 0xf3, 0xcb}};
inline constexpr GUID kIidLogonTrigger = {0x72dade38, 0xfae4, 0x4b3e, {0xba, 0xf4, 0x5d, 0x00, 0x9a, 0xf0, 0x2b, 0x1c}};
inline constexpr GUID kIidSessionStateChangeTrigger = {0x754da71b, 0x4385, 0x4475, {0x9d, 0xd9, 0x59, 0x82, 0x94, 0xfa, 0x36, 0x41}};
inline constexpr GUID kIidShowMessageAction = {0x505e9e68, 0xaf89, 0x46b8, {0xa3, 0x0f, 0x56, 0x16, 0x2a, 0x83, 0xd5, 0x37}};
inline constexpr GUID kIidEmailAction = {0x10f62c64, 0x7e16, 0x4314, {0xa0, 0xc2, 0x0c, 0x36, 0x83, 0xf9, 0x9d, 0x40}};

}  // namespace engine::taskschd

#pragma GCC diagnostic pop
