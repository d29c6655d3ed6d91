#pragma once

namespace qwn {

// The logon methods of the application server, called like its other methods by name. A session
// runs SQL only after one of them succeeded; until then it may greet, list the account sets of the
// catalogue, change its current database and log on.
namespace LogonMethod {
// (user ID, password, options): the user logon of the login windows, in the current database.
// Options is a text of letters: "C" refuses a non-administrator when the set is closed, "P"
// stops after the user checks without testing the password. Output 0 is a LogonOutcome; on
// LoggedOn the rows are the user's row without its password.
inline constexpr char kUserLogon[] = "UserLogon";
// (user ID, password): a credentials check of a dialog, password first; the session's logon
// stays. Output 0 is a LogonOutcome (LoggedOn for an administrator, NotAdministrator otherwise).
// An administrator's check lets the session administer that set.
inline constexpr char kCheckUser[] = "CheckUser";
// (login name, password): the database login that creates, drops, backs up and restores sets.
// Output 0 is true when the server accepted it.
inline constexpr char kDatabaseLogin[] = "DatabaseLogin";
// (user ID, old password, new password): the password routine, by which a user changes its own
// password (and nothing else of its row); the server stores the new one as a hash. Output 0 is a
// LogonOutcome: LoggedOn when it was changed, NoSuchUser or WrongPassword when not.
inline constexpr char kChangePassword[] = "ChangePassword";
// (password, options): the purge's check of the current set's system password, which only the
// server reads. Options "P" asks only whether one is set. Output 0 is a LogonOutcome: LoggedOn
// for the right password, WrongPassword, NoSuchUser while no system password is set, UserFound
// (option "P") when one is.
inline constexpr char kCheckSystemPassword[] = "CheckSystemPassword";
} // namespace LogonMethod

enum class LogonOutcome : int {
    LoggedOn = 0,
    NoSuchUser = 1,
    WrongPassword = 2,
    ClosedSet = 3,        // the set is closed and the user is no administrator
    UserFound = 4,        // the user exists; the password was not tested (option "P")
    NotAdministrator = 5, // the password is right, the user is no administrator (credentials check)
    NoAccountSet = 6,     // the current database is no account set (master)
};

} // namespace qwn
