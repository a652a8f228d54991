// First start: register a company, sign out and in again, switch to the dark design.
drive.run(async () => {
  const owner = { company: 'Muster Bau GmbH', name: 'Anna Muster', email: 'anna@muster-bau.example', password: 'Sicheres-Passwort-1' };
  await drive.until('the sign-in page', () => location.pathname === '/login');
  drive.report('login-page', drive.state());
  drive.go('/registrieren?art=firma');
  await drive.fill('Name der Firma', owner.company);
  const opened = Date.now();
  await drive.fill('Dein Name', owner.name);
  await drive.fill('E-Mail-Adresse', owner.email);
  await drive.fill('Passwort', owner.password);
  const consent = [...document.querySelectorAll('label')].find((l) => l.textContent.includes('Ich stimme'));
  consent.querySelector('input').click();
  // People need a moment for the form; the server refuses robots that are faster.
  await drive.sleep(Math.max(0, 3300 - (Date.now() - opened)));
  await drive.click('Firma anlegen');
  await drive.until('the home route after registering', () => location.pathname === '/' && drive.signedIn());
  drive.report('registered', drive.state());

  await drive.click('Profil und Konto');
  await drive.click('Abmelden', await drive.until('profile menu', () => document.getElementById('profile-popup')));
  await drive.until('the sign-in page after signing out', () => location.pathname === '/login');
  await drive.fill('Benutzername', owner.email);
  await drive.fill('Passwort', owner.password);
  await drive.click('Anmelden');
  await drive.until('the home route after signing in', () => location.pathname === '/' && drive.signedIn());
  await drive.until('the title of the home route', () => document.title === 'Famlo · Quandel');
  drive.report('signed-in', drive.state());

  await drive.click('Profil und Konto');
  await drive.click('Dunkel schalten', await drive.until('profile menu', () => document.getElementById('profile-popup')));
  await drive.until('the dark design', () => document.documentElement.dataset.theme === 'dark');
  document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  await drive.sleep(1500);  // the design also goes to the server
  drive.report('dark', drive.state());
});
